#include <gtest/gtest.h>

#include <string>

#include "settings/options.h"

TEST(DerivePaths, SettingsAndHelpBesideTheHostConfiguration) {
    DerivePaths("C:\\Cfg");
    EXPECT_STREQ(SettingsFilePath, "C:\\Cfg\\Larkspindle.INI");
    EXPECT_STREQ(HelpFilePath, "C:\\Cfg\\Larkspindle.HLP");
}
