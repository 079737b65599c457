// The per-message switch of the outgoing translator: a question box the user answers.
#include <gtest/gtest.h>

#include "tests/support/translate_host.h"
#include "tests/support/ui_helpers.h"

namespace {

// Loads the DLL and builds the host's windows for each test, because the question box is expected
// to belong to the host's frame window.
class QueuedPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin_ = LoadPlugin();
        ASSERT_NE(plugin_.dll, nullptr);
        windows_ = BuildHostWindows(0);
    }
    void TearDown() override {
        DestroyHostWindows(windows_);
        UnloadPlugin(plugin_);
    }
    Plugin plugin_;
    // Starts out zeroed because TearDown also runs when SetUp stops at a failed load, before the
    // windows are built.
    HostWindows windows_{};
};

constexpr char kDisable[] = "Do you want to disable Larkspindle plugin for this message?";
constexpr char kEnable[] = "Do you want to enable Larkspindle plugin for this message?";

// Any value but 0 counts as enabled, so 5 brings up the question about disabling. Yes then stores
// exactly 0 or 1, while No and Cancel leave the flag as it was.
TEST_F(QueuedPropertiesTest, TheAnswerSetsTheFlag) {
    const struct {
        const char* why;
        std::int32_t before;
        int button;
        const char* question;
        std::int32_t after;
    } rows[] = {
        {"Yes disables an enabled message", 5, IDYES, kDisable, 0},
        {"Yes enables a disabled message", 0, IDYES, kEnable, 1},
        {"No changes nothing", 1, IDNO, kDisable, 1},
        {"Cancel changes nothing", 0, IDCANCEL, kEnable, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        TranslatorRef two{8, kOutgoingTranslator};
        std::int32_t selected = row.before;
        // Has to be in place before the call, which does not return until its box is answered.
        MessageBoxAnswerer answerer("Larkspindle", row.button);
        EXPECT_EQ(plugin_.queuedProperties(nullptr, &two, &selected), Ok);
        const std::vector<SeenBox> seen = answerer.Finish();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, row.question);
        EXPECT_EQ(seen[0].owner, windows_.frame);
        EXPECT_EQ(seen[0].icon, LoadIconA(nullptr, IDI_QUESTION));
        EXPECT_EQ(selected, row.after);
    }
}

TEST_F(QueuedPropertiesTest, TheBoxOffersYesNoAndCancel) {
    TranslatorRef two{8, kOutgoingTranslator};
    std::int32_t selected = 1;
    MessageBoxAnswerer answerer("Larkspindle", IDNO);
    EXPECT_EQ(plugin_.queuedProperties(nullptr, &two, &selected), Ok);
    const std::vector<SeenBox> seen = answerer.Finish();
    ASSERT_EQ(seen.size(), 1u);
    // The comparison covers the order too; the ids are in ascending order: 2, 6, 7.
    EXPECT_EQ(seen[0].buttons, (std::vector<int>{IDCANCEL, IDYES, IDNO}));
}

TEST_F(QueuedPropertiesTest, RefusedWithoutAsking) {
    // Each call returns at once: a box shown here would wait for an answer forever.
    TranslatorRef one{8, kIncomingTranslator};
    TranslatorRef two{8, kOutgoingTranslator};
    std::int32_t selected = 1;
    // An existing record that names the incoming translator is BadTranslator, while a null record
    // or a null flag is InvalidArgument.
    EXPECT_EQ(plugin_.queuedProperties(nullptr, &one, &selected), BadTranslator);
    EXPECT_EQ(plugin_.queuedProperties(nullptr, nullptr, &selected), InvalidArgument);
    EXPECT_EQ(plugin_.queuedProperties(nullptr, &two, nullptr), InvalidArgument);
    // One check after the calls is enough, since a change made by any of them would still show.
    EXPECT_EQ(selected, 1);
}

}  // namespace
