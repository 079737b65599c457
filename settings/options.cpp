#include "settings/options.h"

#include <cstring>

#include "resources/resource.h"
#include "resources/version.h"

namespace {

struct Entries {
    OptionEntry of[kOptionCount];
};

constexpr Entries kDefaults = {{
    {1, 1, "Active", IDC_ACTIVE},
    {0, 1, "CombineMultiLines", IDC_COMBINE_MULTI_LINES},
    {1, 1, "IgnoreCharSet", IDC_IGNORE_CHARSET},
    {1, 1, "TranslateHeaders", IDC_TRANSLATE_HEADERS},
    {1, 1, "CopyToSubjectWindow", IDC_COPY_TO_SUBJECT},
    {1, 1, "CopyPlainToSubjectWindow", IDC_COPY_PLAIN_TO_SUBJECT},
    {1, 0, "AppendPluginVersion", -1},                         // edited by hand only
    {1, 1, "TranslateUtf8", IDC_TRANSLATE_UTF8},               // 0 keeps utf-8 words as they are
    {1, 1, "TranslateRawHeaders", IDC_TRANSLATE_RAW_HEADERS},  // works with TranslateHeaders
    {1, 1, "RepairCharsetLabels", IDC_REPAIR_CHARSET_LABELS},  // headers and bodies
    {1, 1, "TranslateLatin", IDC_TRANSLATE_LATIN},             // headers and bodies
    {1, 1, "TranslateBody", IDC_TRANSLATE_BODY},               // works with Active
    {1, 1, "LabelOutgoingText", IDC_LABEL_OUTGOING_TEXT},      // works with Active
}};

// An entry left out above would be zero: no key to load it by.
static_assert(kDefaults.of[kOptionCount - 1].key != nullptr);

// The table itself: a copy of the defaults, whole, however many options there are.
Entries Values = kDefaults;

constexpr char kBaseName[] = LSP_NAME;
constexpr char kPageName[] = LSP_NAME ".html";

}  // namespace

OptionEntry (&OptionTable)[kOptionCount] = Values.of;

char SettingsFilePath[kMaxPath];
char HelpFilePath[kMaxPath];
char HelpPagePath[kMaxPath];

void ResetOptionsToDefaults() {
    for (int i = 0; i < kOptionCount; ++i) {
        OptionTable[i].value = kDefaults.of[i].value;
    }
}

void DerivePaths(const char* directory) {
    SettingsFilePath[0] = '\0';
    HelpPagePath[0] = '\0';
    if (directory == nullptr) {
        return;
    }
    const std::size_t n = std::strlen(directory);
    // One backslash, the base name, ".INI" and the terminator must fit.
    if (n + 1 + (sizeof kBaseName - 1) + 4 + 1 > kMaxPath) {
        return;
    }
    std::memcpy(SettingsFilePath, directory, n);
    std::size_t end = n;
    if (n != 0 && directory[n - 1] != '\\') {
        SettingsFilePath[end++] = '\\';
    }
    std::memcpy(SettingsFilePath + end, kBaseName, sizeof kBaseName);
    end += sizeof kBaseName - 1;
    std::memcpy(HelpFilePath, SettingsFilePath, end);
    std::memcpy(SettingsFilePath + end, ".INI", 5);
    std::memcpy(HelpFilePath + end, ".HLP", 5);
    // ".html" is one character longer than ".INI": the longest directories get no page.
    if (end + 5 + 1 <= kMaxPath) {
        std::memcpy(HelpPagePath, HelpFilePath, end);
        std::memcpy(HelpPagePath + end, ".html", 6);
    }
}

bool HelpPageBeside(const char* file, char (&page)[kMaxPath]) {
    page[0] = '\0';
    const char* slash = std::strrchr(file, '\\');
    if (slash == nullptr) {
        return false;
    }
    const std::size_t folder = static_cast<std::size_t>(slash - file) + 1;  // the backslash kept
    if (folder + sizeof kPageName > kMaxPath) {
        return false;
    }
    std::memcpy(page, file, folder);
    std::memcpy(page + folder, kPageName, sizeof kPageName);
    return true;
}
