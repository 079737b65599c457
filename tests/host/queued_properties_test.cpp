// The per-message switch of the outgoing translator: a question box the user answers.
#include <thread>

#include "tests/host/translate_host.h"

namespace {

// What a second thread saw of the message box before pressing `button`.
struct BoxSeen {
    bool found = false;
    std::string text;
    HWND owner = nullptr;
    bool yesNoCancel = false;
    bool questionIcon = false;
};

HWND WaitForBox(HWND* button, int id) {
    for (int i = 0; i < 1000; ++i) {
        HWND box = FindWindowA("#32770", "Larkspindle");
        if (box != nullptr) {
            *button = GetDlgItem(box, id);
            if (*button != nullptr && GetDlgItem(box, 0xFFFF) != nullptr) {
                return box;
            }
        }
        Sleep(10);
    }
    return nullptr;
}

// Presses `button` in the box the call on this thread shows.
std::thread Answer(int button, BoxSeen* seen) {
    return std::thread([button, seen] {
        HWND pressed = nullptr;
        HWND box = WaitForBox(&pressed, button);
        if (box == nullptr) {
            return;
        }
        seen->found = true;
        char text[256] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        seen->text = text;
        seen->owner = GetWindow(box, GW_OWNER);
        seen->yesNoCancel = GetDlgItem(box, IDYES) != nullptr &&
                            GetDlgItem(box, IDNO) != nullptr &&
                            GetDlgItem(box, IDCANCEL) != nullptr && GetDlgItem(box, IDOK) == nullptr;
        // The question icon: the box's static icon control holds the system's icon.
        HWND icon = GetDlgItem(box, 0x14);
        seen->questionIcon =
            icon != nullptr && reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0)) ==
                                   LoadIconA(nullptr, IDI_QUESTION);
        PostMessageA(pressed, BM_CLICK, 0, 0);
    });
}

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
    HostWindows windows_{};
};

constexpr char kDisable[] = "Do you want to disable Larkspindle plugin for this message?";
constexpr char kEnable[] = "Do you want to enable Larkspindle plugin for this message?";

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
        TranslatorRef two{8, 2};
        std::int32_t selected = row.before;
        BoxSeen seen;
        std::thread answer = Answer(row.button, &seen);
        EXPECT_EQ(plugin_.queuedProperties(nullptr, &two, &selected), Ok);
        answer.join();
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.text, row.question);
        EXPECT_EQ(seen.owner, windows_.frame);
        EXPECT_TRUE(seen.yesNoCancel);
        EXPECT_TRUE(seen.questionIcon);
        EXPECT_EQ(selected, row.after);
    }
}

TEST_F(QueuedPropertiesTest, RefusedWithoutAsking) {
    // Each call returns at once: a box shown here would wait for an answer forever.
    TranslatorRef one{8, 1};
    TranslatorRef two{8, 2};
    std::int32_t selected = 1;
    EXPECT_EQ(plugin_.queuedProperties(nullptr, &one, &selected), BadTranslator);
    EXPECT_EQ(plugin_.queuedProperties(nullptr, nullptr, &selected), InvalidArgument);
    EXPECT_EQ(plugin_.queuedProperties(nullptr, &two, nullptr), InvalidArgument);
    EXPECT_EQ(selected, 1);
}

}  // namespace
