// The settings and help paths built from any configuration directory: both stay inside
// their buffers and terminated; a directory that cannot fit leaves the settings path empty.
#include <cstring>
#include <string>

#include "settings/options.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir = TextOf(data, size);
    std::memset(SettingsFilePath, 0x5A, sizeof SettingsFilePath);
    std::memset(HelpFilePath, 0, sizeof HelpFilePath);
    DerivePaths(dir.c_str());

    FUZZ_CHECK(std::memchr(SettingsFilePath, '\0', sizeof SettingsFilePath) != nullptr);
    FUZZ_CHECK(std::memchr(HelpFilePath, '\0', sizeof HelpFilePath) != nullptr);
    if (dir.size() + 17 > kMaxPath) {
        FUZZ_CHECK(SettingsFilePath[0] == '\0');
        return 0;
    }
    const bool needsSeparator = !dir.empty() && dir.back() != '\\';
    const std::string base = dir + (needsSeparator ? "\\" : "") + "Larkspindle";
    FUZZ_CHECK(base + ".INI" == SettingsFilePath);
    FUZZ_CHECK(base + ".HLP" == HelpFilePath);
    return 0;
}
