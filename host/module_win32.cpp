#include "host/module.h"

#include "resources/resource.h"

namespace {
HINSTANCE ModuleInstanceHandle = nullptr;
IconHandleSlot TranslatorIconSlot = nullptr;
IconHandleSlot PluginIconSlot = nullptr;
}  // namespace

BOOL WINAPI ModuleEntry(HINSTANCE instance, DWORD, LPVOID) {
    ModuleInstanceHandle = instance;
    return TRUE;
}

// The C runtime's DLL entry initialises the runtime, then calls DllMain.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return ModuleEntry(instance, reason, reserved);
}

HINSTANCE ModuleInstance() {
    return ModuleInstanceHandle;
}

bool LoadIcons() {
    // Icons loaded from the module belong to it and are never destroyed.
    TranslatorIconSlot = LoadIconA(ModuleInstanceHandle, MAKEINTRESOURCEA(IDI_TRANSLATOR));
    PluginIconSlot = LoadIconA(ModuleInstanceHandle, MAKEINTRESOURCEA(IDI_PLUGIN));
    return TranslatorIconSlot != nullptr && PluginIconSlot != nullptr;
}

int IconSlot(int kind, IconHandleSlot** out) {
    if (out == nullptr) {
        return -1;
    }
    switch (kind) {
        case kTranslatorIcon:
            *out = &TranslatorIconSlot;
            break;
        case kPluginIcon:
            *out = &PluginIconSlot;
            break;
        default:
            *out = nullptr;
            break;
    }
    return 0;
}
