// Module state of the Windows side: the instance handle recorded by the DLL entry,
// used to load resources and to find the DLL's own file, and the two icon slots the
// host reads the icon handles from.
#pragma once

#include <windows.h>

// The DLL entry: records the instance for every reason and reports success.
BOOL WINAPI ModuleEntry(HINSTANCE instance, DWORD reason, LPVOID reserved);

HINSTANCE ModuleInstance();

// An icon slot holds one icon handle; the host is given the slot's address.
using IconHandleSlot = void*;

enum IconKind : int {
    kTranslatorIcon = 1,  // slot 1: icon resource 1, 16x16, both translators
    kPluginIcon = 2,      // slot 2: icon resource 2, 32x32, the plug-in
};

// Loads both icon resources into their slots; false when either handle is null.
bool LoadIcons();

// Stores the address of the slot of `kind` (null for any other kind) through `out`.
// Returns 0, or -1 when `out` is null.
int IconSlot(int kind, IconHandleSlot** out);
