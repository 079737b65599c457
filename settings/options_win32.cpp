// Loading and storing the option table through the Windows profile functions.
#include <windows.h>

#include "resources/version.h"
#include "settings/options.h"

namespace {
constexpr char kSection[] = "Options";
}

void LoadOptions() {
    // The current value is the fallback for a missing key or file; a stored 5 stays 5.
    for (OptionEntry& option : OptionTable) {
        option.value = static_cast<std::int32_t>(
            GetPrivateProfileIntA(kSection, option.key, option.value, SettingsFilePath));
    }
}

int StoreOptions(void* owner) {
    int error = 0;
    for (const OptionEntry& option : OptionTable) {
        if (option.stored == 0) {
            continue;
        }
        // Any nonzero value is on: written back as 1.
        const char* text = option.value != 0 ? "1" : "0";
        if (WritePrivateProfileStringA(kSection, option.key, text, SettingsFilePath) == 0 &&
            error == 0) {
            // One box per pass; the remaining options are still written.
            error = -3;
            MessageBoxA(static_cast<HWND>(owner), "Can not store new values", LSP_NAME,
                        MB_ICONERROR);
        }
    }
    return error;
}
