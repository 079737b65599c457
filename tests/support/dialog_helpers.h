// Driving the settings dialog from the test host. The host thread sits in the modal
// loop of ems_plugin_config while a second thread, the robot, works the dialog: reads its
// controls, clicks them, presses its buttons. Whatever the plug-in shows is found by the
// host thread itself, in a hook the window system calls there as it takes each message
// from its queue: the dialog when its first paint is taken (it has been shown), and the
// windows open whenever it takes a marker the robot posts behind a step, that is, once it
// has handled the step and come back to a message loop. The robot waits for those signals, never
// for a time, and every wait ends with the host's call at the latest. The settings dialog is the
// "Larkspindle" dialog holding check box IDC_ACTIVE, a message box the one holding its text control
// 0xFFFF.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource.h"
#include "tests/support/harness.h"
#include "tests/support/ui_helpers.h"

inline constexpr char kPluginCaption[] = "Larkspindle";

// The check boxes, in the dialog's order: the first six, then the later options' group.
inline constexpr std::array<int, 12> kOptionBoxes = {
    IDC_ACTIVE,
    IDC_COMBINE_MULTI_LINES,
    IDC_IGNORE_CHARSET,
    IDC_TRANSLATE_HEADERS,
    IDC_COPY_TO_SUBJECT,
    IDC_COPY_PLAIN_TO_SUBJECT,
    IDC_TRANSLATE_UTF8,
    IDC_TRANSLATE_RAW_HEADERS,
    IDC_REPAIR_CHARSET_LABELS,
    IDC_TRANSLATE_LATIN,
    IDC_TRANSLATE_BODY,
    IDC_LABEL_OUTGOING_TEXT,
};
using BoxStates = std::array<bool, kOptionBoxes.size()>;

inline bool Checked(HWND dialog, int control) {
    return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}

inline bool Enabled(HWND dialog, int control) {
    return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE;
}

inline BoxStates ReadBoxes(HWND dialog) {
    BoxStates states{};
    for (std::size_t i = 0; i < kOptionBoxes.size(); ++i) {
        states[i] = Checked(dialog, kOptionBoxes[i]);
    }
    return states;
}

// What happened while the settings dialog ran.
struct DialogRun {
    ResultCode result = Ok;
    bool shown = false;          // the settings dialog appeared
    std::vector<SeenBox> boxes;  // every message box, in order; each closed by OK
};

namespace dialog_detail {

// The host thread's windows as it saw them on taking a marker.
struct HostView {
    bool returned = false;  // ems_plugin_config returned first: no marker was taken
    HWND dialog = nullptr;  // the settings dialog
    bool dialogShown = false;
    HWND box = nullptr;  // the plug-in's message box, read there
    SeenBox seen;
    HWND boxOk = nullptr;
};

inline UINT markerMessage = 0;
inline DWORD hostThread = 0;
inline HANDLE wake = nullptr;  // set by the hooks and when the host's call returns
inline std::atomic<bool> hostReturned{false};
inline std::atomic<HWND> shownDialog{nullptr};
inline std::atomic<WPARAM> awaited{0};  // the marker the robot waits for
inline std::atomic<WPARAM> taken{0};    // the last marker taken; `view` is from then
inline WPARAM lastMarker = 0;
inline HostView view;

inline BOOL CALLBACK TakeWindow(HWND window, LPARAM into) {
    auto& v = *reinterpret_cast<HostView*>(into);  // NOLINT(performance-no-int-to-ptr)
    if (v.box == nullptr && IsDialogWith(window, kPluginCaption, kMessageBoxTextId)) {
        v.box = window;
        v.seen = ReadMessageBox(window);
        v.boxOk = GetDlgItem(window, IDOK);
    } else if (IsDialogWith(window, kPluginCaption, IDC_ACTIVE)) {
        v.dialog = window;
        v.dialogShown = IsWindowVisible(window) != FALSE;
    }
    return TRUE;
}

// On the host thread, as each message leaves its queue: the settings dialog's first
// paint (it has been shown), or the marker the robot waits for.
inline LRESULT CALLBACK OnTaken(int code, WPARAM removal, LPARAM message) {
    const auto* msg = reinterpret_cast<const MSG*>(message);  // NOLINT(performance-no-int-to-ptr)
    if (code != HC_ACTION) {
        return CallNextHookEx(nullptr, code, removal, message);
    }
    HWND painted = PaintedWindow(*msg);
    if (painted != nullptr && shownDialog == nullptr &&
        IsDialogWith(painted, kPluginCaption, IDC_ACTIVE)) {
        shownDialog = painted;
        SetEvent(wake);
    }
    if (removal == PM_REMOVE && msg->message == markerMessage && msg->wParam == awaited) {
        HostView now;
        EnumThreadWindows(GetCurrentThreadId(), TakeWindow, reinterpret_cast<LPARAM>(&now));
        view = now;
        taken = msg->wParam;
        SetEvent(wake);
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

template <typename Ready>
void WaitUntil(const Ready& ready) {
    while (!ready() && !hostReturned) {
        WaitForSingleObject(wake, INFINITE);
    }
}

// Posts `message` to `target` (none when target is null), then a marker behind it, and
// returns what the host thread saw when it took the marker.
inline HostView Step(HWND target = nullptr, UINT message = 0, WPARAM w = 0, LPARAM l = 0) {
    const WPARAM marker = ++lastMarker;
    awaited = marker;
    if (target != nullptr) {
        PostMessageA(target, message, w, l);
    }
    // A thread message: it outlives a window that the step destroys.
    PostThreadMessageA(hostThread, markerMessage, marker, 0);
    WaitUntil([&] { return taken == marker; });
    if (taken != marker) {
        HostView none;
        none.returned = true;
        return none;
    }
    return view;
}

inline HostView Press(HWND dialog, int button, HWND control) {
    return Step(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                reinterpret_cast<LPARAM>(control));
}

// Reads and closes by OK every message box the host thread shows, one after the other,
// until it shows none.
inline HostView TakeMessageBoxes(HostView v, DialogRun& run) {
    while (!v.returned && v.box != nullptr) {
        run.boxes.push_back(v.seen);
        v = Press(v.box, IDOK, v.boxOk);
    }
    return v;
}

}  // namespace dialog_detail

// Clicks a control that may open a message box, and returns once the host thread has
// handled the click: true when it opened a box (read and closed, with any that followed
// it, in run.boxes).
inline bool PressForMessageBox(HWND dialog, int control, DialogRun& run) {
    const dialog_detail::HostView v =
        dialog_detail::Press(dialog, control, GetDlgItem(dialog, control));
    const bool opened = !v.returned && v.box != nullptr;
    dialog_detail::TakeMessageBoxes(v, run);
    return opened;
}

// Runs on the second thread: works the shown dialog and returns the button that ends
// it (IDOK or IDCANCEL; 0 when the script has ended it itself).
using DialogScript = std::function<int(HWND dialog, DialogRun& run)>;

// Calls ems_plugin_config on this thread while `script` works the dialog from a second
// one. Message boxes that appear after the script has returned are read and closed too,
// and a dialog the script left open is cancelled, so nothing the plug-in shows can hold
// the test.
inline DialogRun RunSettingsDialog(const Plugin& plugin, const DialogScript& script) {
    namespace d = dialog_detail;
    DialogRun run;
    if (d::markerMessage == 0) {
        d::markerMessage = RegisterWindowMessageA("Larkspindle test host marker");
        d::wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    d::hostThread = GetCurrentThreadId();
    d::hostReturned = false;
    d::shownDialog = nullptr;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, d::OnTaken, nullptr, d::hostThread);
    std::thread robot([&] {
        d::WaitUntil([] { return d::shownDialog != nullptr; });
        HWND dialog = d::shownDialog;
        if (dialog == nullptr) {
            return;
        }
        // Once the marker is taken, the paint has been handled and the dialog's loop runs.
        d::HostView v = d::Step();
        if (v.returned) {
            return;
        }
        run.shown = v.dialogShown;
        const int close = script(dialog, run);
        v = close != 0 ? d::Press(dialog, close, GetDlgItem(dialog, close)) : d::Step();
        bool cancelled = false;
        for (;;) {
            v = d::TakeMessageBoxes(v, run);
            if (v.returned) {
                break;
            }
            // Taken outside the plug-in's loops, or Cancel did not end the dialog: only
            // the host's call can end this now.
            if (v.dialog == nullptr || cancelled) {
                d::WaitUntil([] { return d::hostReturned.load(); });
                break;
            }
            cancelled = true;
            v = d::Press(v.dialog, IDCANCEL, GetDlgItem(v.dialog, IDCANCEL));
        }
    });
    run.result = plugin.config(nullptr, 0);
    d::hostReturned = true;
    SetEvent(d::wake);
    robot.join();
    UnhookWindowsHookEx(hook);
    // Markers posted after the host's last message loop must not reach a later run.
    MSG left;
    while (PeekMessageA(&left, nullptr, d::markerMessage, d::markerMessage, PM_REMOVE)) {
    }
    return run;
}

// Opens the dialog, reads the boxes and cancels: the options as the dialog sees them.
inline BoxStates OptionsShownByDialog(const Plugin& plugin) {
    BoxStates states{};
    RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
        states = ReadBoxes(dialog);
        return IDCANCEL;
    });
    return states;
}

// Points the DLL's import slots that hold `from` (a function of `library`) at `to`;
// false when the DLL has no such import. Lets the test host watch or fail the plug-in's
// calls into Windows while the DLL itself stays as built.
inline bool RedirectImport(HMODULE module, const char* library, const void* from, void* to) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) {
        return false;
    }
    bool found = false;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), library) != 0) {
            continue;
        }
        for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
             slot->u1.Function != 0; ++slot) {
            if (slot->u1.Function != reinterpret_cast<ULONG_PTR>(from)) {
                continue;
            }
            DWORD protection = 0;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE,
                           &protection);
            slot->u1.Function = reinterpret_cast<decltype(slot->u1.Function)>(to);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
            found = true;
        }
    }
    return found;
}

// The address a DLL's import of `function` from `library` resolves to.
inline void* SystemFunction(const char* library, const char* function) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(library), function));
}

namespace dialog_detail {

struct Resource {
    WORD type;
    WORD id;
    WORD language;
    std::vector<char> data;
};

struct ResourceScan {
    HMODULE image;
    std::vector<Resource> found;
    bool complete = true;  // false when a type or name is a string (not read)
    WORD type = 0;
    WORD id = 0;
};

inline BOOL CALLBACK TakeLanguage(HMODULE image, LPCSTR type, LPCSTR id, WORD language,
                                  LONG_PTR scan) {
    auto& s = *reinterpret_cast<ResourceScan*>(scan);  // NOLINT(performance-no-int-to-ptr)
    HRSRC found = FindResourceExA(image, type, id, language);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
    if (bytes == nullptr) {
        s.complete = false;
        return FALSE;
    }
    s.found.push_back(
        {s.type, s.id, language, std::vector<char>(bytes, bytes + SizeofResource(image, found))});
    return TRUE;
}

inline BOOL CALLBACK TakeName(HMODULE image, LPCSTR type, LPSTR id, LONG_PTR scan) {
    auto& s = *reinterpret_cast<ResourceScan*>(scan);  // NOLINT(performance-no-int-to-ptr)
    if (!IS_INTRESOURCE(id)) {
        s.complete = false;
        return FALSE;
    }
    s.id = LOWORD(reinterpret_cast<ULONG_PTR>(id));
    return EnumResourceLanguagesA(image, type, id, TakeLanguage, scan);
}

inline BOOL CALLBACK TakeType(HMODULE image, LPSTR type, LONG_PTR scan) {
    auto& s = *reinterpret_cast<ResourceScan*>(scan);  // NOLINT(performance-no-int-to-ptr)
    if (!IS_INTRESOURCE(type)) {
        s.complete = false;
        return FALSE;
    }
    s.type = LOWORD(reinterpret_cast<ULONG_PTR>(type));
    return EnumResourceNamesA(image, type, TakeName, scan);
}

}  // namespace dialog_detail

// Copies Larkspindle.dll to `file` beside it and, in the copy, replaces resource
// (type, id) with `data`, or leaves it out when `data` is null. The copy is written
// with all its resources anew (Wine does not remove a single one). False when any
// step fails.
inline bool CopyPluginWithResource(const char* file, LPCSTR type, WORD id,
                                   const std::vector<char>* data) {
    dialog_detail::ResourceScan scan{};
    scan.image = LoadLibraryExA("Larkspindle.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (scan.image == nullptr) {
        return false;
    }
    EnumResourceTypesA(scan.image, dialog_detail::TakeType, reinterpret_cast<LONG_PTR>(&scan));
    FreeLibrary(scan.image);
    if (!scan.complete || CopyFileA("Larkspindle.dll", file, FALSE) == 0) {
        return false;
    }
    HANDLE update = BeginUpdateResourceA(file, TRUE);
    if (update == nullptr) {
        return false;
    }
    bool ok = true;
    const WORD targetType = LOWORD(reinterpret_cast<ULONG_PTR>(type));
    for (dialog_detail::Resource& r : scan.found) {
        const bool target = r.type == targetType && r.id == id;
        if (target && data == nullptr) {
            continue;
        }
        std::vector<char> bytes = target ? *data : r.data;
        ok = ok && UpdateResourceA(update, MAKEINTRESOURCEA(r.type), MAKEINTRESOURCEA(r.id),
                                   r.language, bytes.data(), static_cast<DWORD>(bytes.size())) != 0;
    }
    return EndUpdateResourceA(update, ok ? FALSE : TRUE) != 0 && ok;
}
