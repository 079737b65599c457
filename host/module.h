// Module state of the Windows side: the instance handle recorded by the DLL entry,
// used to load resources and to find the DLL's own file.
#pragma once

#include <windows.h>

HINSTANCE ModuleInstance();
