// The test host's side of the plug-in: loads Larkspindle.dll by its name, resolves the
// nine exports by their plain names, and runs the course the mail client runs.
#pragma once

#include <windows.h>

#include <cstdio>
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

// Loads the DLL (or a copy of it) and resolves every export; dll stays null when
// loading fails.
inline Plugin LoadPlugin(const char* file = "Larkspindle.dll") {
    Plugin p;
    p.dll = LoadLibraryA(file);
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

// The name of a result code, for messages.
inline const char* ResultCodeName(ResultCode code) {
    switch (code) {
        case Ok:
            return "Ok";
        case Failed:
            return "Failed";
        case NotTranslated:
            return "NotTranslated";
        case BadTranslator:
            return "BadTranslator";
        case InputFileError:
            return "InputFileError";
        case OutputFileError:
            return "OutputFileError";
        case OutOfResources:
            return "OutOfResources";
        case InvalidArgument:
            return "InvalidArgument";
        case TranslateNow:
            return "TranslateNow";
    }
    return "unknown result";
}

// Size of the icon behind a handle, or 0 x 0 when the handle is no icon.
inline SIZE IconSize(HICON icon) {
    SIZE size{0, 0};
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) {
        return size;
    }
    BITMAP bitmap{};
    if (GetObjectA(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap,
                   &bitmap) != 0) {
        size.cx = bitmap.bmWidth;
        // A monochrome icon's mask holds the AND and the XOR rows.
        size.cy = info.hbmColor != nullptr ? bitmap.bmHeight : bitmap.bmHeight / 2;
    }
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return size;
}

// Whether the DLL is mapped into this process. Its options are process-wide state:
// a test that needs the defaults loads it fresh and unloads it at its end.
inline bool PluginLoaded() {
    return GetModuleHandleA("Larkspindle.dll") != nullptr;
}

// A fresh, empty configuration directory under the temporary folder.
inline std::string MakeConfigDirectory(const char* tag) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string dir =
        std::string(temp) + "lsp-" + tag + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string ini = dir + "\\Larkspindle.INI";
    DeleteFileA(ini.c_str());
    RemoveDirectoryA(ini.c_str());  // left by a test that made writing fail
    return dir;
}

inline std::string SettingsFileIn(const std::string& dir) {
    return dir + "\\Larkspindle.INI";
}

// Writes the bytes exactly as given (no line-end translation).
inline bool WriteTextFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// The file's bytes, or an empty text when it cannot be read.
inline std::string ReadTextFile(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return text;
    }
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        text.append(chunk, n);
    }
    std::fclose(f);
    return text;
}

// Writes the settings file in `dir` with these lines under [Options].
inline bool WriteSettingsFile(const std::string& dir, const std::string& lines) {
    return WriteTextFile(SettingsFileIn(dir), "[Options]\r\n" + lines);
}

// Runs the host's initialisation with `dir` as the configuration directory.
inline ResultCode InitPlugin(const Plugin& p, const std::string& dir,
                             PluginDescriptor* descriptor = nullptr) {
    PluginDescriptor local{};
    HostConfig config{};
    config.size = sizeof config;
    config.configDirectory = dir.c_str();
    return p.init(nullptr, 0, &config, descriptor != nullptr ? descriptor : &local);
}
