// The Help button: the plug-in's calls to WinHelpA are caught by pointing the DLL's
// import at a recorder, so no help file or help viewer is needed.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/dialog_helpers.h"

namespace {

struct HelpCall {
    std::string file;
    UINT command;
    HWND owner;
    bool dialogOpen;  // the settings dialog was still there
};

std::vector<HelpCall> helpCalls;
BOOL helpAnswer = TRUE;

BOOL WINAPI RecordWinHelp(HWND owner, LPCSTR file, UINT command, ULONG_PTR) {
    const bool dialogOpen = FindWindowExA(nullptr, nullptr, "#32770", kPluginCaption) != nullptr;
    helpCalls.push_back({file != nullptr ? file : "(null)", command, owner, dialogOpen});
    return helpAnswer;
}

struct HelpCase {
    const char* why;
    int presses;
    int close;  // IDOK or IDCANCEL
    BOOL answer;
};

TEST(HelpButton, OpensTheContentsAndClosesTheHelpFileOnceAfterTheDialog) {
    const HelpCase cases[] = {
        {"help never pressed: the help system is not called", 0, IDCANCEL, TRUE},
        {"twice, then Cancel", 2, IDCANCEL, TRUE},
        {"once, then OK", 1, IDOK, TRUE},
        {"the help system failing changes nothing", 2, IDCANCEL, FALSE},
    };
    const std::string dir = MakeConfigDirectory("help");
    const std::string helpFile = dir + "\\Larkspindle.HLP";
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.why);
        Plugin plugin = LoadPlugin();
        ASSERT_NE(plugin.dll, nullptr);
        ASSERT_EQ(InitPlugin(plugin, dir), Ok);
        void* winHelp = SystemFunction("user32.dll", "WinHelpA");
        ASSERT_TRUE(RedirectImport(plugin.dll, "user32.dll", winHelp,
                                   reinterpret_cast<void*>(&RecordWinHelp)));
        helpCalls.clear();
        helpAnswer = c.answer;

        HWND dialogSeen = nullptr;
        const DialogRun run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
            dialogSeen = dialog;
            for (int i = 0; i < c.presses; ++i) {
                ClickButton(dialog, IDC_HELP_BUTTON);
            }
            return c.close;
        });
        RedirectImport(plugin.dll, "user32.dll", reinterpret_cast<void*>(&RecordWinHelp), winHelp);
        UnloadPlugin(plugin);

        EXPECT_EQ(run.result, Ok);
        const std::size_t expected = c.presses == 0 ? 0 : c.presses + 1;
        ASSERT_EQ(helpCalls.size(), expected);
        for (std::size_t i = 0; i < helpCalls.size(); ++i) {
            SCOPED_TRACE("call " + std::to_string(i));
            const bool last = i + 1 == helpCalls.size();
            EXPECT_EQ(helpCalls[i].file, helpFile);
            EXPECT_EQ(helpCalls[i].command, last ? UINT{HELP_QUIT} : UINT{HELP_CONTENTS});
            EXPECT_EQ(helpCalls[i].dialogOpen, !last);
            if (!last) {
                EXPECT_EQ(helpCalls[i].owner, dialogSeen);  // the dialog is the active window
            }
        }
    }
    DeleteFileA(SettingsFileIn(dir).c_str());
    RemoveDirectoryA(dir.c_str());
}

}  // namespace
