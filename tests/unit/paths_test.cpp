// The settings-file and help-file paths derived from the host's configuration directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/options.h"

namespace {

// Both buffers as a first initialisation finds them.
void EmptyBothPaths() {
    SettingsFilePath[0] = '\0';
    HelpFilePath[0] = '\0';
}

}  // namespace

TEST(DerivePaths, PutsBothFilesInTheDirectory) {
    const std::string d243(243, 'd');
    struct Case {
        std::string directory;
        std::string settings;
        std::string help;
    } const cases[] = {
        {"C:\\Cfg", "C:\\Cfg\\Larkspindle.INI", "C:\\Cfg\\Larkspindle.HLP"},
        {"C:\\Cfg\\", "C:\\Cfg\\Larkspindle.INI", "C:\\Cfg\\Larkspindle.HLP"},  // no doubling
        {"", "Larkspindle.INI", "Larkspindle.HLP"},  // no leading backslash
        {"\\", "\\Larkspindle.INI", "\\Larkspindle.HLP"},
        {"C:/Cfg", "C:/Cfg\\Larkspindle.INI", "C:/Cfg\\Larkspindle.HLP"},
        // 243 + 17 = 260: the longest directory that fits, exactly filling the buffer.
        {d243, d243 + "\\Larkspindle.INI", d243 + "\\Larkspindle.HLP"},
        {d243.substr(1) + "\\", d243.substr(1) + "\\Larkspindle.INI",
         d243.substr(1) + "\\Larkspindle.HLP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("directory «" + c.directory + "»");
        EmptyBothPaths();
        DerivePaths(c.directory.c_str());
        EXPECT_EQ(SettingsFilePath, c.settings);
        EXPECT_EQ(HelpFilePath, c.help);
        EXPECT_LT(c.settings.size(), static_cast<std::size_t>(kMaxPath));
    }
}

TEST(DerivePaths, RefusesANullOrTooLongDirectory) {
    const std::string d244(244, 'd');
    const std::string d244slash =
        std::string(243, 'd') + "\\";  // would fit, but the rule counts n + 17
    for (const char* directory :
         {static_cast<const char*>(nullptr), d244.c_str(), d244slash.c_str()}) {
        SCOPED_TRACE(directory == nullptr ? "null" : std::to_string(std::strlen(directory)));
        // On a first initialisation both paths stay empty.
        EmptyBothPaths();
        DerivePaths(directory);
        EXPECT_STREQ(SettingsFilePath, "");
        EXPECT_STREQ(HelpFilePath, "");
        // Later the settings-file path is emptied and the help-file path kept.
        DerivePaths("C:\\Cfg");
        DerivePaths(directory);
        EXPECT_STREQ(SettingsFilePath, "");
        EXPECT_STREQ(HelpFilePath, "C:\\Cfg\\Larkspindle.HLP");
    }
}
