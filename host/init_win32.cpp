#include "host/module.h"

#include "resources/resource.h"

namespace {
HINSTANCE moduleInstance = nullptr;
IconHandleSlot translatorIconSlot = nullptr;
IconHandleSlot pluginIconSlot = nullptr;
}  // namespace

BOOL WINAPI ModuleEntry(HINSTANCE instance, DWORD, LPVOID) {
    moduleInstance = instance;
    return TRUE;
}

// The C runtime's DLL entry initialises the runtime, then calls DllMain.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return ModuleEntry(instance, reason, reserved);
}

HINSTANCE ModuleInstance() {
    return moduleInstance;
}

bool LoadIcons() {
    // Icons loaded from the module belong to it and are never destroyed.
    translatorIconSlot = LoadIconA(moduleInstance, MAKEINTRESOURCEA(IDI_TRANSLATOR));
    pluginIconSlot = LoadIconA(moduleInstance, MAKEINTRESOURCEA(IDI_PLUGIN));
    return translatorIconSlot != nullptr && pluginIconSlot != nullptr;
}

int IconSlot(int kind, IconHandleSlot** out) {
    if (out == nullptr) {
        return -1;
    }
    switch (kind) {
        case kTranslatorIcon:
            *out = &translatorIconSlot;
            break;
        case kPluginIcon:
            *out = &pluginIconSlot;
            break;
        default:
            *out = nullptr;
            break;
    }
    return 0;
}
