// The settings dialog (six check boxes bound to the option table), the About box built
// from the DLL's own version resource, and the help file.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/exports.h"
#include "host/module.h"
#include "resources/resource.h"
#include "resources/version.h"
#include "settings/options.h"

namespace {

constexpr char kCaption[] = LSP_NAME;
constexpr std::size_t kAboutSize = 2000;  // the About text holds at most 1999 characters

// Values taken when the dialog opens, put back by Cancel.
std::int32_t SavedValues[kOptionCount];
// Set by the Help button; the help file is closed once the dialog has ended.
bool HelpOpened = false;

// Appends at most `length` characters of `text`, never past the buffer's last character.
void Append(char* buffer, std::size_t& used, const char* text, std::size_t length) {
    const std::size_t room = kAboutSize - 1 - used;
    const std::size_t n = length < room ? length : room;
    std::memcpy(buffer + used, text, n);
    used += n;
    buffer[used] = '\0';
}

// The About text: each version string in turn, then its separator (kept when the
// string is missing).
struct AboutPart {
    const char* key;
    const char* separator;
};
constexpr AboutPart kAboutParts[] = {
    {"\\StringFileInfo\\040904B0\\ProductName", "\n"},
    {"\\StringFileInfo\\040904B0\\FileDescription", "\n"},
    {"\\StringFileInfo\\040904B0\\FileVersion", "\n"},
    {"\\StringFileInfo\\040904B0\\LegalCopyright", " "},
    {"\\StringFileInfo\\040904B0\\CompanyName", "\nEMailware ("},
    {"\\StringFileInfo\\040904B0\\EMail", ")"},
};

void AppendVersionValue(char* buffer, std::size_t& used, void* info, const char* key) {
    char* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(info, key, reinterpret_cast<void**>(&value), &length) == 0 ||
        value == nullptr) {
        return;
    }
    // The length counts characters and may include the terminator; never read past it.
    Append(buffer, used, value, strnlen(value, length));
}

BOOL ShowAbout(HWND dialog) {
    char* text = static_cast<char*>(std::malloc(kAboutSize));
    if (text == nullptr) {
        return FALSE;
    }
    char path[kMaxPath];
    const DWORD pathLength = GetModuleFileNameA(ModuleInstance(), path, sizeof path);
    // A full buffer means the path was cut short (and may lack its terminator).
    if (pathLength == 0 || pathLength >= sizeof path) {
        std::free(text);
        return FALSE;
    }
    DWORD handle = 0;
    const DWORD infoSize = GetFileVersionInfoSizeA(path, &handle);
    void* info = infoSize == 0 ? nullptr : std::malloc(infoSize);
    if (info == nullptr || GetFileVersionInfoA(path, 0, infoSize, info) == 0) {
        std::free(info);
        std::free(text);
        return FALSE;
    }

    std::size_t used = 0;
    text[0] = '\0';
    for (const AboutPart& part : kAboutParts) {
        AppendVersionValue(text, used, info, part.key);
        Append(text, used, part.separator, std::strlen(part.separator));
    }

    MessageBoxA(dialog, text, kCaption, MB_OK | MB_ICONINFORMATION);
    std::free(info);
    std::free(text);
    return TRUE;
}

// The table entry whose check box has this id, or -1.
int OptionOfControl(int control) {
    for (int i = 0; i < kOptionCount; ++i) {
        if (OptionTable[i].control == control) {
            return i;
        }
    }
    return -1;
}

// Box 107 only means something while box 106 is checked.
void EnablePlainSubjectBox(HWND dialog, bool enable) {
    EnableWindow(GetDlgItem(dialog, OptionTable[kCopyPlainToSubjectWindow].control),
                 enable ? TRUE : FALSE);
}

void InitDialog(HWND dialog) {
    for (int i = 0; i < kOptionCount; ++i) {
        SavedValues[i] = OptionTable[i].value;
    }
    for (const OptionEntry& option : OptionTable) {
        if (option.control == -1) {
            continue;
        }
        const UINT state = option.value != 0 ? BST_CHECKED : BST_UNCHECKED;
        if (CheckDlgButton(dialog, option.control, state) == 0) {
            EndDialog(dialog, -2);
            break;
        }
    }
    if (!OptionOn(kCopyToSubjectWindow)) {
        EnablePlainSubjectBox(dialog, false);
    }
}

INT_PTR CALLBACK SettingsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        InitDialog(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) {
        return FALSE;
    }
    const int id = LOWORD(wParam);
    switch (id) {
        case IDOK:
            EndDialog(dialog, StoreOptions(dialog));
            return TRUE;
        case IDCANCEL:
            for (int i = 0; i < kOptionCount; ++i) {
                OptionTable[i].value = SavedValues[i];
            }
            EndDialog(dialog, 1);
            return TRUE;
        case IDC_HELP_BUTTON:
            WinHelpA(GetActiveWindow(), HelpFilePath, HELP_CONTENTS, 0);
            HelpOpened = true;
            return TRUE;
        case IDC_ABOUT:
            return ShowAbout(dialog);
        default:
            break;
    }
    const int option = OptionOfControl(id);
    if (option < 0) {
        return FALSE;
    }
    const std::int32_t value = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
    OptionTable[option].value = value;
    if (option == kCopyToSubjectWindow) {
        EnablePlainSubjectBox(dialog, value == 1);
    }
    return TRUE;
}

}  // namespace

extern "C" ResultCode EMS_CALL ems_plugin_config(void*, std::int32_t) {
    HelpOpened = false;
    const INT_PTR result = DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(IDD_SETTINGS),
                                           GetActiveWindow(), SettingsDialog, 0);
    if (HelpOpened) {
        WinHelpA(GetActiveWindow(), HelpFilePath, HELP_QUIT, 0);
    }
    return result < 0 ? Failed : Ok;
}
