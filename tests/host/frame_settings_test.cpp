// Loading and storing the option table through the real profile functions, against
// settings files on disk. These tests link the settings code into the test program
// itself (its own table and paths, apart from the DLL's), so they can call it directly.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "settings/options.h"
#include "tests/support/harness.h"
#include "tests/support/ui_helpers.h"

namespace {

using Values = std::array<std::int32_t, kOptionCount>;

// Writes straight into the shared table, past the settings file, so a test can choose the state
// from which a load or store starts.
void SetValues(const Values& values) {
    for (int i = 0; i < kOptionCount; ++i) {
        OptionTable[i].value = values[i];
    }
}

Values CurrentValues() {
    Values values{};
    for (int i = 0; i < kOptionCount; ++i) {
        values[i] = OptionTable[i].value;
    }
    return values;
}

// What the platform's own reader finds under a key, or "<absent>".
std::string StoredText(const std::string& dir, const char* key) {
    char text[64];
    GetPrivateProfileStringA("Options", key, "<absent>", text, sizeof text,
                             SettingsFileIn(dir).c_str());
    return text;
}

// The option table and the derived paths are globals of the test program. Each test therefore
// starts from the defaults with its own directory and puts both back afterwards, so that no test
// sees another's values.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOptionsToDefaults();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = MakeConfigDirectory(test->name());
        // LoadOptions and StoreOptions take no path, so this call has to come before them.
        DerivePaths(dir.c_str());
        // The tests read back through SettingsFileIn and the code under test uses
        // SettingsFilePath. Unless both name the same file, the later checks would look in the
        // wrong place.
        ASSERT_EQ(SettingsFilePath, SettingsFileIn(dir));
    }
    void TearDown() override {
        ResetOptionsToDefaults();
        DerivePaths(nullptr);
    }
    std::string dir;
};

}  // namespace

TEST_F(Settings, LoadReadsEveryKeyWithTheCurrentValueAsFallback) {
    // Only the first eight options are listed; the remaining five become 0. The positions follow
    // the order of OptionTable.
    const Values before = {0, 1, 0, 0, 1, 0, 1, 0};
    struct Case {
        const char* name;
        const char* file;  // null: no settings file
        Values expected;
    } const cases[] = {
        {"no file", nullptr, before},
        {"every key",
         "[Options]\r\nActive=1\r\nCombineMultiLines=0\r\nIgnoreCharSet=1\r\n"
         "TranslateHeaders=1\r\nCopyToSubjectWindow=0\r\nCopyPlainToSubjectWindow=1\r\n"
         "AppendPluginVersion=0\r\nTranslateUtf8=1\r\nTranslateRawHeaders=1\r\n"
         "RepairCharsetLabels=1\r\n",
         {1, 0, 1, 1, 0, 1, 0, 1, 1, 1}},
        {"values kept as written",
         "[Options]\r\nActive=7\r\nIgnoreCharSet=5\r\n",
         {7, 1, 5, 0, 1, 0, 1, 0}},
        {"missing keys keep the current value, not the default",
         "[Options]\r\nTranslateHeaders=1\r\n",
         {0, 1, 0, 1, 1, 0, 1, 0}},
        {"the hand-written AppendPluginVersion",
         "[Options]\r\nAppendPluginVersion=0\r\n",
         {0, 1, 0, 0, 1, 0, 0, 0}},
        {"the hand-written TranslateUtf8",
         "[Options]\r\nTranslateUtf8=1\r\n",
         {0, 1, 0, 0, 1, 0, 1, 1}},
        {"other sections are not read", "[Other]\r\nActive=1\r\nCombineMultiLines=0\r\n", before},
        // README.txt warns of it: a word where a number belongs reads as 0, so off.
        {"a word is no number and switches the option off",
         "[Options]\r\nCopyToSubjectWindow=yes\r\nAppendPluginVersion=on\r\n",
         {0, 1, 0, 0, 0, 0, 0, 0}},
    };
    // Each expected row is `before` with the file's keys laid over it. For Active=7 and
    // IgnoreCharSet=5, positions 0 and 2 become 7 and 5 and the rest stay, giving {7, 1, 5, 0, 1,
    // 0, 1, 0}.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(SettingsFilePath);
        if (c.file != nullptr) {
            ASSERT_TRUE(WriteTextFile(SettingsFilePath, c.file));
        }
        // Needed anew for each case: a missing key keeps the current value, so the previous case's
        // result would otherwise show through.
        SetValues(before);
        LoadOptions();
        EXPECT_EQ(CurrentValues(), c.expected);
    }
}

TEST_F(Settings, LoadWithoutAPathKeepsTheValues) {
    // The file exists and holds Active=1, so a load that still reached it would change the first
    // value from 0 to 1.
    ASSERT_TRUE(WriteSettingsFile(dir, "Active=1\r\n"));
    DerivePaths(nullptr);
    ASSERT_STREQ(SettingsFilePath, "");
    const Values before = {0, 0, 0, 0, 0, 0, 0, 0};
    SetValues(before);
    LoadOptions();
    EXPECT_EQ(CurrentValues(), before);
}

TEST_F(Settings, StoreWritesTheKeyOfEveryBoxAsZeroOrOne) {
    // The values 7, -1 and 5 show that anything but zero is stored as "1", negative numbers
    // included.
    const Values values = {7, 0, 1, 0, -1, 1, 0, 1, 0, 5, 0, 1, 0};
    SetValues(values);
    MessageBoxAnswerer answerer("Larkspindle", IDOK);
    EXPECT_EQ(StoreOptions(nullptr), 0);
    EXPECT_TRUE(answerer.Finish().empty()) << "a successful store shows no box";
    struct Written {
        const char* key;
        const char* text;
    } const written[] = {
        {"Active", "1"},
        {"CombineMultiLines", "0"},
        {"IgnoreCharSet", "1"},
        {"TranslateHeaders", "0"},
        {"CopyToSubjectWindow", "1"},
        {"CopyPlainToSubjectWindow", "1"},
        {"AppendPluginVersion", "<absent>"},  // no box: never written
        {"TranslateUtf8", "1"},
        {"TranslateRawHeaders", "0"},
        {"RepairCharsetLabels", "1"},
        {"TranslateLatin", "0"},
        {"TranslateBody", "1"},
        {"LabelOutgoingText", "0"},
    };
    // A new option does not compile here until it has a row that says how it is stored.
    static_assert(std::size(written) == kOptionCount);
    for (const Written& w : written) {
        EXPECT_EQ(StoredText(dir, w.key), w.text) << w.key;
    }
    // The reduction to 0 or 1 happens only in the file; the table still holds 7, -1 and 5.
    EXPECT_EQ(CurrentValues(), values) << "storing changes no value";
}

TEST_F(Settings, StoreLeavesTheHandWrittenKeyAlone) {
    ASSERT_TRUE(WriteSettingsFile(dir, "AppendPluginVersion=1\r\nTranslateUtf8=7\r\nActive=7\r\n"));
    LoadOptions();
    // Makes the table differ from the file, so that a store which did write this key would leave
    // "0" there instead of "1".
    OptionTable[kAppendPluginVersion].value = 0;
    MessageBoxAnswerer answerer("Larkspindle", IDOK);  // a regression fails, not hangs
    EXPECT_EQ(StoreOptions(nullptr), 0);
    EXPECT_TRUE(answerer.Finish().empty());
    EXPECT_EQ(StoredText(dir, "AppendPluginVersion"), "1");
    EXPECT_EQ(StoredText(dir, "TranslateUtf8"), "1") << "TranslateUtf8=7 goes back as 1";
    EXPECT_EQ(StoredText(dir, "Active"), "1") << "Active=7 goes back as 1";
    // Reloading what was stored gives the same switches.
    SetValues({0, 0, 0, 0, 0, 0, 0, 0});
    LoadOptions();
    // The table was zeroed before the load, so each 1 here came from the file. AppendPluginVersion
    // is 1 again from the hand-written line, although the table held 0 during the store.
    EXPECT_EQ(CurrentValues(), (Values{1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(Settings, AFailedStoreShowsOneErrorBoxPerPass) {
    // A folder where the settings file should be: every write fails.
    ASSERT_TRUE(CreateDirectoryA(SettingsFilePath, nullptr));
    HWND owner = CreateOwnerWindow();
    ASSERT_NE(owner, nullptr);
    const Values values = {1, 0, 1, 1, 0, 1, 1, 1};
    SetValues(values);
    std::vector<SeenBox> boxes;
    {
        MessageBoxAnswerer answerer("Larkspindle", IDOK);
        // The store writes many keys, yet a failing pass shows a single box and returns -3. The
        // second call shows that a later pass reports the failure again.
        EXPECT_EQ(StoreOptions(owner), -3);
        EXPECT_EQ(StoreOptions(owner), -3);
        boxes = answerer.Finish();
    }
    ASSERT_EQ(boxes.size(), 2u) << "one box in each of the two passes";
    for (const SeenBox& box : boxes) {
        EXPECT_EQ(box.text, "Can not store new values");
        EXPECT_EQ(box.owner, owner);
        // LoadIconA returns a shared handle for a system icon, so comparing handles is enough.
        EXPECT_EQ(box.icon, LoadIconA(nullptr, IDI_ERROR));
    }
    EXPECT_EQ(CurrentValues(), values) << "the values stay in effect";
    DestroyWindow(owner);
    // The folder bears the settings file's name; left behind, it would block the file in a later
    // run that uses the same directory.
    RemoveDirectoryA(SettingsFilePath);
}
