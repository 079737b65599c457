// The test host's side of the plug-in: loads Larkspindle.dll by its name, resolves the
// nine exports by their plain names, and runs the course the mail client runs.
#pragma once

#include <windows.h>

#include <string>

#include "host/exports.h"

struct Plugin {
    HMODULE dll = nullptr;
    decltype(&ems_plugin_version) version = nullptr;
    decltype(&ems_plugin_init) init = nullptr;
    decltype(&ems_plugin_finish) finish = nullptr;
    decltype(&ems_free) free = nullptr;
    decltype(&ems_translator_info) translatorInfo = nullptr;
    decltype(&ems_can_translate) canTranslate = nullptr;
    decltype(&ems_translate_file) translateFile = nullptr;
    decltype(&ems_plugin_config) config = nullptr;
    decltype(&ems_queued_properties) queuedProperties = nullptr;
};

template <typename F>
inline void Resolve(HMODULE dll, const char* name, F& slot) {
    slot = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

// Loads the DLL and resolves every export; dll stays null when loading fails.
inline Plugin LoadPlugin() {
    Plugin p;
    p.dll = LoadLibraryA("Larkspindle.dll");
    if (p.dll == nullptr) {
        return p;
    }
    Resolve(p.dll, "ems_plugin_version", p.version);
    Resolve(p.dll, "ems_plugin_init", p.init);
    Resolve(p.dll, "ems_plugin_finish", p.finish);
    Resolve(p.dll, "ems_free", p.free);
    Resolve(p.dll, "ems_translator_info", p.translatorInfo);
    Resolve(p.dll, "ems_can_translate", p.canTranslate);
    Resolve(p.dll, "ems_translate_file", p.translateFile);
    Resolve(p.dll, "ems_plugin_config", p.config);
    Resolve(p.dll, "ems_queued_properties", p.queuedProperties);
    return p;
}

inline void UnloadPlugin(Plugin& p) {
    if (p.dll != nullptr) {
        FreeLibrary(p.dll);
    }
    p = Plugin{};
}

// A fresh, empty configuration directory under the temporary folder.
inline std::string MakeConfigDirectory(const char* tag) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string dir = std::string(temp) + "lsp-" + tag + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    DeleteFileA((dir + "\\Larkspindle.INI").c_str());
    return dir;
}
