// The test host's side of a translation: message files in a temporary folder, the
// options the DLL loads from its settings file, and the host's window path down to
// the subject box.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "tests/support/harness.h"

// FNV-1a over the file's bytes.
inline std::uint64_t HashFileBytes(const std::string& path) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : ReadTextFile(path)) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

// Loads the DLL and initialises it with a settings file holding `ini` (lines of
// key=value in section Options), as the mail client does at start.
inline Plugin StartPlugin(const char* tag, const std::string& ini) {
    const std::string dir = MakeConfigDirectory(tag);
    WriteSettingsFile(dir, ini);
    Plugin p = LoadPlugin();
    if (p.dll != nullptr) {
        InitPlugin(p, dir);
    }
    return p;
}

// A message file in the temporary folder; remembers its hash.
struct MessageFile {
    std::string path;
    std::uint64_t hash;
};

inline MessageFile WriteMessage(const char* name, const std::string& bytes) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    MessageFile m{std::string(temp) + "lsp-" + std::to_string(GetCurrentProcessId()) + "-" + name,
                  0};
    WriteTextFile(m.path, bytes);
    m.hash = HashFileBytes(m.path);
    return m;
}

struct HostTranslation {
    ResultCode result;
    std::string output;
    const char* message;
};

// One ems_translate_file call; `headers` may be null.
inline HostTranslation RunTranslator(const Plugin& p, std::int32_t translator,
                                     const MessageFile& in, HeaderFields* headers = nullptr) {
    const std::string outPath = in.path + ".out";
    DeleteFileA(outPath.c_str());
    TranslatorRef ref{8, translator};
    ContentTypeRecord type{28, "1.0", "text", "plain", 0, 0, 0};
    MessageFileRecord input{20,
                            translator == kIncomingTranslator ? kContextIncoming : kContextOutgoing,
                            &type, headers, in.path.c_str()};
    MessageFileRecord output{20, 0, nullptr, nullptr, outPath.c_str()};
    StatusReport status{16, 0, nullptr, 0};
    const ResultCode r = p.translateFile(nullptr, &ref, &input, 0, &output, &status);
    HostTranslation t{r, ReadTextFile(outPath), status.message};
    DeleteFileA(outPath.c_str());
    return t;
}

// The host's windows: frame -> "MDIClient" -> a message window -> "Format" ->
// "Read Message" -> "Edit" (the subject box).
struct HostWindows {
    HWND frame;
    HWND client;
    HWND message;
    HWND format;
    HWND reader;
    HWND edit;
};

inline const char* HostWindowClass() {
    static const char* name = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "LarkspindleTestHost";
        RegisterClassA(&wc);
        return "LarkspindleTestHost";
    }();
    return name;
}

// Builds the path without step `missing` (2-6: the window that step looks for,
// and so all below it) and makes the frame active; 0 builds all of it.
inline HostWindows BuildHostWindows(int missing) {
    HostWindows w{};
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    w.frame = CreateWindowExA(0, HostWindowClass(), "Eudora", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                              nullptr, nullptr, instance, nullptr);
    const auto child = [&](HWND parent, const char* cls, const char* title) {
        return CreateWindowExA(0, cls, title, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent,
                               nullptr, instance, nullptr);
    };
    if (missing != 2) {
        CLIENTCREATESTRUCT ccs{nullptr, 1};
        w.client = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400,
                                   w.frame, nullptr, instance, &ccs);
        if (missing != 3) {
            w.message = child(w.client, HostWindowClass(), "Message");
            w.format = child(w.message, HostWindowClass(), missing == 4 ? "Other" : "Format");
            w.reader =
                child(w.format, HostWindowClass(), missing == 5 ? "Compose" : "Read Message");
            w.edit = child(w.reader, missing == 6 ? "Static" : "Edit", "old subject");
        }
    }
    ShowWindow(w.frame, SW_SHOW);
    SetForegroundWindow(w.frame);
    return w;
}

inline void DestroyHostWindows(HostWindows& w) {
    DestroyWindow(w.frame);
    w = HostWindows{};
}

inline std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}
