// Driving the settings dialog from the test host. The host thread sits in the modal
// loop of ems_plugin_config while a second thread finds the settings dialog and the
// message boxes over it (all captioned "Larkspindle"), reads their controls and presses
// their buttons, without a time limit: every wait ends with the host's call at the
// latest. The settings dialog is the one holding check box 101, a message box the one
// holding its text control 0xFFFF.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource.h"
#include "tests/host/harness.h"
#include "tests/host/ui_helpers.h"

inline constexpr char kPluginCaption[] = "Larkspindle";

// The six check boxes, in the dialog's order.
inline constexpr std::array<int, 6> kOptionBoxes = {
    IDC_ACTIVE,          IDC_COMBINE_MULTI_LINES,   IDC_IGNORE_CHARSET, IDC_TRANSLATE_HEADERS,
    IDC_COPY_TO_SUBJECT, IDC_COPY_PLAIN_TO_SUBJECT,
};
using BoxStates = std::array<bool, kOptionBoxes.size()>;

// A shown top-level "Larkspindle" dialog holding `control`, or null. Visibility comes
// after the dialog's initialisation, so a shown dialog is ready to be read.
inline HWND FindShownDialog(int control) {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, "#32770", kPluginCaption)) != nullptr) {
        if (IsWindowVisible(window) && GetDlgItem(window, control) != nullptr) {
            return window;
        }
    }
    return nullptr;
}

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

inline std::atomic<bool> hostReturned{false};  // ems_plugin_config has returned
inline std::atomic<bool> markerTaken{false};
inline UINT markerMessage = 0;

// Watches the host thread's queue for the marker posted behind a click.
inline LRESULT CALLBACK WatchQueue(int code, WPARAM removal, LPARAM message) {
    if (code == HC_ACTION && removal == PM_REMOVE &&
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the hook gets the message by address
        reinterpret_cast<const MSG*>(message)->message == markerMessage) {
        markerTaken = true;
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

inline void Pause() {
    Sleep(10);
}

// A message box of the plug-in, shown or still being set up, or null.
inline HWND FindMessageBox() {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, "#32770", kPluginCaption)) != nullptr) {
        if (GetDlgItem(window, kMessageBoxTextId) != nullptr) {
            return window;
        }
    }
    return nullptr;
}

// Reads and closes a message box once it is shown (its text is set by then).
inline void TakeMessageBox(HWND box, DialogRun& run) {
    while (IsWindow(box) && !IsWindowVisible(box)) {
        Pause();
    }
    if (!IsWindow(box)) {
        return;
    }
    run.boxes.push_back({MessageBoxText(box), GetWindow(box, GW_OWNER), MessageBoxIcon(box)});
    PressButton(box, IDOK);
    while (IsWindow(box)) {
        Pause();
    }
}

}  // namespace dialog_detail

// Clicks a control that may open a message box, and returns once the host thread has
// handled the click: the box it opened (read and closed, in run.boxes) or none. A
// marker posted behind the click shows when the host thread has come back to a message
// loop: the dialog's own, or that of the box the click opened.
inline bool PressForMessageBox(HWND dialog, int control, DialogRun& run) {
    dialog_detail::markerTaken = false;
    PressButton(dialog, control);
    PostMessageA(dialog, dialog_detail::markerMessage, 0, 0);
    while (!dialog_detail::markerTaken && !dialog_detail::hostReturned) {
        dialog_detail::Pause();
    }
    HWND box = dialog_detail::FindMessageBox();
    if (box == nullptr) {
        return false;
    }
    dialog_detail::TakeMessageBox(box, run);
    return true;
}

// Runs on the second thread: works the shown dialog and returns the button that ends
// it (IDOK or IDCANCEL; 0 when the script has ended it itself).
using DialogScript = std::function<int(HWND dialog, DialogRun& run)>;

// Calls ems_plugin_config on this thread while `script` works the dialog from a second
// one. Message boxes that appear after the script has returned are read and closed too,
// so nothing the plug-in shows can hold the test.
inline DialogRun RunSettingsDialog(const Plugin& plugin, const DialogScript& script) {
    DialogRun run;
    if (dialog_detail::markerMessage == 0) {
        dialog_detail::markerMessage = RegisterWindowMessageA("Larkspindle test host marker");
    }
    dialog_detail::hostReturned = false;
    const DWORD hostThread = GetCurrentThreadId();
    std::thread driver([&] {
        HHOOK hook =
            SetWindowsHookExA(WH_GETMESSAGE, dialog_detail::WatchQueue, nullptr, hostThread);
        HWND dialog = nullptr;
        while (!dialog_detail::hostReturned && (dialog = FindShownDialog(IDC_ACTIVE)) == nullptr) {
            dialog_detail::Pause();
        }
        if (dialog != nullptr) {
            run.shown = true;
            const int close = script(dialog, run);
            if (close != 0) {
                PressButton(dialog, close);
            }
        }
        while (!dialog_detail::hostReturned) {
            HWND box = dialog_detail::FindMessageBox();
            if (box != nullptr) {
                dialog_detail::TakeMessageBox(box, run);
            } else {
                dialog_detail::Pause();
            }
        }
        UnhookWindowsHookEx(hook);
    });
    run.result = plugin.config(nullptr, 0);
    dialog_detail::hostReturned = true;
    driver.join();
    return run;
}

// Opens the dialog, reads the six boxes and cancels: the options as the dialog sees them.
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
