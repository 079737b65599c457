// Helpers for tests that meet the plug-in's dialogs and message boxes. A modal dialog
// or message box blocks the thread that opened it, so the test answers it from a
// second thread: find it by caption, read its texts, press a button.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Control id of a message box's text.
inline constexpr int kMessageBoxTextId = 0xFFFF;

enum class DialogKind {
    kAny,
    kMessageBox,  // has a text control 0xFFFF
    kDialog,      // any other dialog, e.g. the settings dialog
};

inline bool IsKind(HWND window, DialogKind kind) {
    const bool box = GetDlgItem(window, kMessageBoxTextId) != nullptr;
    return kind == DialogKind::kAny || (kind == DialogKind::kMessageBox) == box;
}

// Waits up to timeoutMs for a visible top-level dialog with this caption (dialogs become
// visible only after their initialisation, when their controls are complete). Returns
// null on timeout.
inline HWND WaitForDialog(const char* caption, DialogKind kind = DialogKind::kAny,
                          DWORD timeoutMs = 10000) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", caption); w != nullptr;
             w = FindWindowExA(nullptr, w, "#32770", caption)) {
            if (IsWindowVisible(w) && IsKind(w, kind)) {
                return w;
            }
        }
        Sleep(10);
    }
    return nullptr;
}

// Waits up to timeoutMs until the window is destroyed; false on timeout.
inline bool WaitUntilGone(HWND window, DWORD timeoutMs = 10000) {
    const DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (GetTickCount() - start >= timeoutMs) {
            return false;
        }
        Sleep(10);
    }
    return true;
}

inline std::string ControlText(HWND dialog, int id) {
    char text[2048] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

inline std::string MessageBoxText(HWND box) {
    return ControlText(box, kMessageBoxTextId);
}

// The icon a message box shows (compare with LoadIconA(nullptr, IDI_ERROR) and the like),
// or null. Windows and Wine give the icon control different ids.
inline HICON MessageBoxIcon(HWND box) {
    for (int id : {0x0014, 0x0440}) {
        if (HWND icon = GetDlgItem(box, id)) {
            // The message returns the handle as an integer.
            return reinterpret_cast<HICON>(  // NOLINT(performance-no-int-to-ptr)
                SendMessageA(icon, STM_GETICON, 0, 0));
        }
    }
    return nullptr;
}

// Presses a button as the keyboard does: the dialog gets WM_COMMAND for it, whether the
// button is visible or not (IDOK, IDCANCEL, IDYES, IDNO answer a message box).
inline void PressButton(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Clicks a control as the mouse does (an automatic check box toggles); waits until the
// dialog has handled the click.
inline void ClickButton(HWND dialog, int id) {
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// A hidden top-level window to own the plug-in's boxes.
inline HWND CreateOwnerWindow(const char* title = "Larkspindle test owner") {
    return CreateWindowExA(0, "STATIC", title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

struct SeenBox {
    std::string text;
    HWND owner = nullptr;
    HICON icon = nullptr;
};

// Answers, on its own thread, every message box with this caption that appears until
// Finish() (or the destructor, so that a failed assertion cannot leave the thread
// running): records each box's text, owner and icon, then presses `button`.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer(const char* caption, int button)
        : caption_(caption), button_(button), thread_([this] { Run(); }) {}
    ~MessageBoxAnswerer() { Finish(); }
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    // Stops answering and returns the boxes seen, in order.
    std::vector<SeenBox> Finish() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return seen_;
    }

private:
    void Run() {
        while (!stop_) {
            HWND box = WaitForDialog(caption_.c_str(), DialogKind::kMessageBox, 50);
            if (box == nullptr) {
                continue;
            }
            seen_.push_back({MessageBoxText(box), GetWindow(box, GW_OWNER), MessageBoxIcon(box)});
            PressButton(box, button_);
            WaitUntilGone(box);
        }
    }

    std::string caption_;
    int button_;
    std::atomic<bool> stop_{false};
    std::vector<SeenBox> seen_;
    std::thread thread_;  // last: starts after the members it reads
};
