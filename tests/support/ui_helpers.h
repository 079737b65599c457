// Helpers for tests that meet the plug-in's dialogs and message boxes. A modal dialog
// or message box blocks the thread that opened it, so it is read and answered from that
// thread's own hooks: the window system calls them on that thread as it takes a message
// from its queue (the first paint of a box, a marker posted behind a step), when nothing
// else is changing the thread's windows. Under Wine another thread's look at a box the
// host thread has just shown can miss it, so no test looks for a new window from a
// second thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Control id of a message box's text.
inline constexpr int kMessageBoxTextId = 0xFFFF;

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

// A top-level dialog ("#32770") with this caption holding this control.
inline bool IsDialogWith(HWND window, const char* caption, int control) {
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    char title[64] = "";
    GetWindowTextA(window, title, sizeof title);
    return lstrcmpA(name, "#32770") == 0 && lstrcmpA(title, caption) == 0 &&
           GetDlgItem(window, control) != nullptr;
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
    std::vector<int> buttons;  // the answers it offers, in the order IDOK .. IDNO
};

// Reads a message box on the thread that shows it.
inline SeenBox ReadMessageBox(HWND box) {
    SeenBox seen{MessageBoxText(box), GetWindow(box, GW_OWNER), MessageBoxIcon(box), {}};
    for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
        if (GetDlgItem(box, id) != nullptr) {
            seen.buttons.push_back(id);
        }
    }
    return seen;
}

// The top-level window whose painting this message asks for, or null: the first paint
// taken from a thread's queue is the sign that a window there has been shown (its
// initialisation is over by then).
inline HWND PaintedWindow(const MSG& msg) {
    return msg.message == WM_PAINT && msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT)
                                                          : nullptr;
}

namespace answer_detail {

inline const char* caption = nullptr;
inline int button = 0;
inline HWND last = nullptr;  // the box answered last: showing it again asks nothing new
inline std::vector<SeenBox> seen;

// Called on the answering thread as each message leaves its queue: a message box of ours
// about to be painted is read and answered.
inline LRESULT CALLBACK OnTaken(int code, WPARAM removal, LPARAM message) {
    const auto* msg = reinterpret_cast<const MSG*>(message);  // NOLINT(performance-no-int-to-ptr)
    HWND box = code == HC_ACTION ? PaintedWindow(*msg) : nullptr;
    if (box != nullptr && box != last && IsDialogWith(box, caption, kMessageBoxTextId)) {
        last = box;
        seen.push_back(ReadMessageBox(box));
        PressButton(box, button);
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace answer_detail

// Answers every message box with this caption that this thread shows until Finish() (or
// the destructor, so that a failed assertion cannot leave the hook in place): records each
// box's text, owner, icon and buttons as it is first painted, then presses `button`.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer(const char* caption, int button) {
        answer_detail::caption = caption;
        answer_detail::button = button;
        answer_detail::last = nullptr;
        answer_detail::seen.clear();
        hook_ =
            SetWindowsHookExA(WH_GETMESSAGE, answer_detail::OnTaken, nullptr, GetCurrentThreadId());
    }
    ~MessageBoxAnswerer() { Finish(); }
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    // Stops answering and returns the boxes seen, in order.
    std::vector<SeenBox> Finish() {
        if (hook_ != nullptr) {
            UnhookWindowsHookEx(hook_);
            hook_ = nullptr;
        }
        return answer_detail::seen;
    }

private:
    HHOOK hook_ = nullptr;
};
