// The settings, help-file and help-page paths built from any configuration directory: all
// stay inside their buffers and terminated; a directory that cannot fit leaves the settings
// path empty, and one that leaves no room for the page's longer name leaves the page empty.
#include <cstring>
#include <string>

#include "settings/options.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir = TextOf(data, size);
    std::memset(SettingsFilePath, 0x5A, sizeof SettingsFilePath);
    std::memset(HelpFilePath, 0, sizeof HelpFilePath);
    std::memset(HelpPagePath, 0x5A, sizeof HelpPagePath);
    DerivePaths(dir.c_str());

    FUZZ_CHECK(std::memchr(SettingsFilePath, '\0', sizeof SettingsFilePath) != nullptr);
    FUZZ_CHECK(std::memchr(HelpFilePath, '\0', sizeof HelpFilePath) != nullptr);
    FUZZ_CHECK(std::memchr(HelpPagePath, '\0', sizeof HelpPagePath) != nullptr);
    if (dir.size() + 17 > kMaxPath) {
        FUZZ_CHECK(SettingsFilePath[0] == '\0');
        FUZZ_CHECK(HelpPagePath[0] == '\0');
        return 0;
    }
    const bool needsSeparator = !dir.empty() && dir.back() != '\\';
    const std::string base = dir + (needsSeparator ? "\\" : "") + "Larkspindle";
    FUZZ_CHECK(base + ".INI" == SettingsFilePath);
    FUZZ_CHECK(base + ".HLP" == HelpFilePath);
    FUZZ_CHECK(base.size() + 6 > kMaxPath ? HelpPagePath[0] == '\0'
                                          : base + ".html" == HelpPagePath);
    return 0;
}
