// The settings-file, help-file and help-page paths derived from the host's configuration
// directory, and the help page beside the DLL.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/options.h"

namespace {

// The buffers as a first initialisation finds them.
void EmptyAllPaths() {
    SettingsFilePath[0] = '\0';
    HelpFilePath[0] = '\0';
    HelpPagePath[0] = '\0';
}

}  // namespace

TEST(DerivePaths, PutsTheFilesInTheDirectory) {
    const std::string d243(243, 'd');
    const std::string d242(242, 'd');
    struct Case {
        std::string directory;
        std::string base;  // the paths without their extensions
        bool page;         // the help page's path fits too
    } const cases[] = {
        {"C:\\Cfg", "C:\\Cfg\\Larkspindle", true},
        {"C:\\Cfg\\", "C:\\Cfg\\Larkspindle", true},  // no doubling
        {"", "Larkspindle", true},                    // no leading backslash
        {"\\", "\\Larkspindle", true},
        {"C:/Cfg", "C:/Cfg\\Larkspindle", true},
        // 243 + 17 = 260: the longest directory that fits, exactly filling the buffer;
        // ".html" is one character more.
        {d243, d243 + "\\Larkspindle", false},
        {d242 + "\\", d242 + "\\Larkspindle", true},  // the page exactly fills it
        {d242, d242 + "\\Larkspindle", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("directory «" + c.directory + "»");
        EmptyAllPaths();
        std::strcpy(HelpPagePath, "C:\\Old\\Larkspindle.html");
        DerivePaths(c.directory.c_str());
        EXPECT_EQ(SettingsFilePath, c.base + ".INI");
        EXPECT_EQ(HelpFilePath, c.base + ".HLP");
        EXPECT_EQ(HelpPagePath, c.page ? c.base + ".html" : "");
        EXPECT_LT(c.base.size() + 4, static_cast<std::size_t>(kMaxPath));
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
        EmptyAllPaths();
        DerivePaths(directory);
        EXPECT_STREQ(SettingsFilePath, "");
        EXPECT_STREQ(HelpFilePath, "");
        EXPECT_STREQ(HelpPagePath, "");
        // Later the settings-file path is emptied and the help-file path kept; the help
        // page is looked for beside the DLL only.
        DerivePaths("C:\\Cfg");
        DerivePaths(directory);
        EXPECT_STREQ(SettingsFilePath, "");
        EXPECT_STREQ(HelpFilePath, "C:\\Cfg\\Larkspindle.HLP");
        EXPECT_STREQ(HelpPagePath, "");
    }
}

TEST(HelpPageBeside, TakesTheFolderOfTheDllsPath) {
    const std::string f242(242, 'f');
    struct Case {
        const char* why;
        std::string file;
        std::string page;  // empty: refused
    } const cases[] = {
        {"a plug-in folder", "C:\\Eudora\\Plugins\\Larkspindle.dll",
         "C:\\Eudora\\Plugins\\Larkspindle.html"},
        {"the last backslash ends the folder", "C:\\a.b\\c\\x.dll", "C:\\a.b\\c\\Larkspindle.html"},
        {"a root folder", "C:\\Larkspindle.dll", "C:\\Larkspindle.html"},
        {"no folder at all", "Larkspindle.dll", ""},
        // The folder with its backslash, 243, and the 16 characters of the name and the
        // terminator exactly fill the buffer.
        {"the longest folder that fits", f242 + "\\x.dll", f242 + "\\Larkspindle.html"},
        {"one more does not fit", f242 + "f\\x.dll", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        char page[kMaxPath];
        std::memset(page, 'x', sizeof page);
        EXPECT_EQ(HelpPageBeside(c.file.c_str(), page), !c.page.empty());
        EXPECT_EQ(page, c.page);
    }
}
