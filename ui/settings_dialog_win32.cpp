// The settings dialog (a check box for each option the table gives one), the About box built
// from the DLL's own version resource, and the help: the WinHelp file when there is one,
// else the HTML help page in the default browser.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "host/exports.h"
#include "host/module.h"
#include "host/text.h"
#include "resources/resource.h"
#include "resources/version.h"
#include "settings/options.h"

namespace {

constexpr char kCaption[] = LSP_NAME;
constexpr std::size_t kAboutSize = 2000;  // the About text holds at most 1999 characters

// Values taken when the dialog opens, put back by Cancel.
std::int32_t SavedValues[kOptionCount];
// Set when the Help button opened the WinHelp file; it is closed once the dialog has ended.
bool HelpOpened = false;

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
    AppendText(buffer, kAboutSize, used, value, strnlen(value, length));
}

// The DLL's own file; false when there is none or it does not fit (a full buffer means
// the path was cut short, and may lack its terminator).
bool OwnFilePath(char (&path)[kMaxPath]) {
    const DWORD length = GetModuleFileNameA(ModuleInstance(), path, sizeof path);
    return length != 0 && length < sizeof path;
}

BOOL ShowAbout(HWND dialog) {
    char* text = static_cast<char*>(std::malloc(kAboutSize));
    if (text == nullptr) {
        return FALSE;
    }
    char path[kMaxPath];
    if (!OwnFilePath(path)) {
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
        AppendText(text, kAboutSize, used, part.separator, std::strlen(part.separator));
    }

    MessageBoxA(dialog, text, kCaption, MB_OK | MB_ICONINFORMATION);
    std::free(info);
    std::free(text);
    return TRUE;
}

bool FileExists(const char* path) {
    if (path[0] == '\0') {
        return false;
    }
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Opens the help page with whatever program the shell opens web pages with.
void OpenHelpPage(HWND dialog, const char* page) {
    // The shell answers with a number above 32 on success, in the type of a handle.
    const auto answer = reinterpret_cast<INT_PTR>(
        ShellExecuteA(dialog, "open", page, nullptr, nullptr, SW_SHOWNORMAL));
    if (answer > 32) {
        return;
    }
    char text[kMaxPath + 128];
    JoinTexts(text, sizeof text,
              {"The help page could not be opened:\n", page, "\n\nOpen it in a web browser."});
    MessageBoxA(dialog, text, kCaption, MB_OK | MB_ICONWARNING);
}

// WinHelp is gone from today's Windows: its file is opened only when the user has one,
// otherwise the page from the configuration folder or the DLL's own.
void ShowHelp(HWND dialog) {
    if (FileExists(HelpFilePath)) {
        WinHelpA(GetActiveWindow(), HelpFilePath, HELP_CONTENTS, 0);
        HelpOpened = true;
        return;
    }
    char besideDll[kMaxPath] = "";
    char module[kMaxPath];
    if (OwnFilePath(module)) {
        HelpPageBeside(module, besideDll);
    }
    const char* const pages[] = {HelpPagePath, besideDll};
    const auto* page = std::find_if(std::begin(pages), std::end(pages), FileExists);
    if (page != std::end(pages)) {
        OpenHelpPage(dialog, *page);
        return;
    }
    // Say where the page was looked for, each place once.
    const bool same = lstrcmpiA(HelpPagePath, besideDll) == 0;
    const bool both = HelpPagePath[0] != '\0' && besideDll[0] != '\0' && !same;
    char text[2 * kMaxPath + 160];
    JoinTexts(text, sizeof text,
              {"The help page was not found. " LSP_NAME " looked for it here:\n\n", HelpPagePath,
               both ? "\n" : "", same ? "" : besideDll,
               "\n\nIt comes in the plug-in's package, beside " LSP_NAME ".dll."});
    MessageBoxA(dialog, text, kCaption, MB_OK | MB_ICONWARNING);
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

// A box that means something only while one of its masters is on: it is greyed while
// they are all off, and keeps its value.
struct Dependency {
    OptionIndex box;
    OptionIndex masters[2];  // a second master repeats the first when there is one
};
constexpr Dependency kDependencies[] = {
    {kCopyPlainToSubjectWindow, {kCopyToSubjectWindow, kCopyToSubjectWindow}},
    {kTranslateRawHeaders, {kTranslateHeaders, kTranslateHeaders}},
    // These act on the header block and on the body alike.
    {kTranslateUtf8, {kTranslateHeaders, kTranslateBody}},
    {kRepairCharsetLabels, {kTranslateHeaders, kTranslateBody}},
    {kTranslateLatin, {kTranslateHeaders, kTranslateBody}},
    {kTranslateBody, {kActive, kActive}},
    {kLabelOutgoingText, {kActive, kActive}},
};

// Greys or enables every dependent box by the values its masters have now; run when
// the dialog opens and after each click on a box.
void EnableDependentBoxes(HWND dialog) {
    for (const Dependency& d : kDependencies) {
        const bool enable = OptionOn(d.masters[0]) || OptionOn(d.masters[1]);
        EnableWindow(GetDlgItem(dialog, OptionTable[d.box].control), enable ? TRUE : FALSE);
    }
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
    EnableDependentBoxes(dialog);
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
            ShowHelp(dialog);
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
    EnableDependentBoxes(dialog);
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
