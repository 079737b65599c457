// The option table: its entries in their load, store and dialog order.
#include <gtest/gtest.h>

#include <string>

#include "settings/options.h"

// Rows are matched to the table by index, so moving an option fails here even when its key and
// values are unchanged.
TEST(OptionTable, HoldsTheOptionsWithTheirDefaults) {
    struct Row {
        const char* key;
        std::int32_t value;
        std::int32_t stored;
        std::int32_t control;
    } const expected[] = {
        {"Active", 1, 1, 101},
        {"CombineMultiLines", 0, 1, 102},
        {"IgnoreCharSet", 1, 1, 103},
        {"TranslateHeaders", 1, 1, 104},
        {"CopyToSubjectWindow", 1, 1, 106},
        {"CopyPlainToSubjectWindow", 1, 1, 107},
        {"AppendPluginVersion", 1, 0, -1},  // no check box, never written
        // The later options' group, below the first six.
        {"TranslateUtf8", 1, 1, 108},
        {"TranslateRawHeaders", 1, 1, 109},
        {"RepairCharsetLabels", 1, 1, 110},
        {"TranslateLatin", 1, 1, 111},
        {"TranslateBody", 1, 1, 112},
        {"LabelOutgoingText", 1, 1, 113},
    };
    // Both loops below index the two arrays with one counter, so a new option stops the build
    // until it has a row here.
    static_assert(std::size(expected) == kOptionCount);
    // Every value away from its default first: the reset must put each one back.
    for (int i = 0; i < kOptionCount; ++i) {
        // A default of 0 becomes 5 and a default of 1 becomes 0, so an entry the reset skips
        // cannot pass by chance.
        OptionTable[i].value = expected[i].value == 0 ? 5 : 0;
    }
    ResetOptionsToDefaults();
    for (int i = 0; i < kOptionCount; ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_STREQ(OptionTable[i].key, expected[i].key);
        EXPECT_EQ(OptionTable[i].value, expected[i].value);
        EXPECT_EQ(OptionTable[i].stored, expected[i].stored);
        EXPECT_EQ(OptionTable[i].control, expected[i].control);
    }
    // The loop checks positions only; these lines tie the named indexes to their rows.
    EXPECT_STREQ(OptionTable[kActive].key, "Active");
    EXPECT_STREQ(OptionTable[kCopyPlainToSubjectWindow].key, "CopyPlainToSubjectWindow");
    EXPECT_STREQ(OptionTable[kAppendPluginVersion].key, "AppendPluginVersion");
    EXPECT_STREQ(OptionTable[kTranslateUtf8].key, "TranslateUtf8");
    EXPECT_STREQ(OptionTable[kTranslateLatin].key, "TranslateLatin");
}

TEST(OptionTable, AnyNonzeroValueIsOnAndResetRestoresTheDefaults) {
    // 5 and -1 would fail a check for exactly 1, and -1 a check for greater than zero.
    for (std::int32_t value : {1, 5, -1}) {
        OptionTable[kCombineMultiLines].value = value;
        EXPECT_TRUE(OptionOn(kCombineMultiLines)) << value;
    }
    OptionTable[kActive].value = 0;
    EXPECT_FALSE(OptionOn(kActive));
    // CombineMultiLines still holds -1 from the loop's last pass, so the reset must turn one
    // option on and the other off.
    ResetOptionsToDefaults();
    EXPECT_TRUE(OptionOn(kActive));
    EXPECT_FALSE(OptionOn(kCombineMultiLines));
}
