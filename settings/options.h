// The process-wide option table and the settings-file, help-file and help-page paths.
// Loading and storing go through the Windows profile functions (options_win32.cpp);
// the table and the path derivation are portable.
#pragma once

#include <cstdint>

struct OptionEntry {
    std::int32_t value;    // nonzero means on
    std::int32_t stored;   // nonzero: the dialog's OK writes it back
    const char* key;       // key in section "Options" of the settings file
    std::int32_t control;  // check box id in the settings dialog, or -1
};

// Positions in the table; also its load, store and dialog order.
enum OptionIndex : int {
    kActive = 0,
    kCombineMultiLines,
    kIgnoreCharSet,
    kTranslateHeaders,
    kCopyToSubjectWindow,
    kCopyPlainToSubjectWindow,
    kAppendPluginVersion,
    kTranslateUtf8,
    kTranslateRawHeaders,
    kRepairCharsetLabels,
    kTranslateLatin,
    kTranslateBody,
    kLabelOutgoingText,
    kOptionCount
};

extern OptionEntry (&OptionTable)[kOptionCount];

inline bool OptionOn(OptionIndex option) {
    return OptionTable[option].value != 0;
}

inline constexpr int kMaxPath = 260;  // the Windows MAX_PATH
extern char SettingsFilePath[kMaxPath];
extern char HelpFilePath[kMaxPath];
extern char HelpPagePath[kMaxPath];  // the HTML help page, for Windows without WinHelp

// Derives the three paths from the host's configuration directory (or null). When the
// directory is null or too long the settings-file path is left empty and the help-file
// path keeps what it held; the help-page path is emptied whenever it does not fit.
void DerivePaths(const char* directory);

// Writes the help page's path in the folder of `file` (the DLL's own path) to `page`.
// Returns false, with `page` empty, when `file` names no folder or the path does not fit.
bool HelpPageBeside(const char* file, char (&page)[kMaxPath]);

// Profile-file access (Windows only). Every key is read, with the current value as
// the fallback.
void LoadOptions();
// Writes the stored options as 0 or 1. Returns 0, or -3 after showing one error box
// owned by `owner` (a window handle).
int StoreOptions(void* owner);

// Puts every value back to its default (tests and a fresh DLL start there).
void ResetOptionsToDefaults();
