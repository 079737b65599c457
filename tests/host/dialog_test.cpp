// The settings dialog against the option table and the settings file: the boxes at
// opening, live clicks, Cancel, OK, a settings file that cannot be written, and a
// dialog that cannot be built.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/host/dialog_helpers.h"
#include "tests/host/plugin_fixture.h"

namespace {

// Index i here belongs to kOptionBoxes[i], since Lines writes boxes[i] under kBoxKeys[i]. Index 4,
// for instance, is CopyToSubjectWindow and box 106. The assertion below compares only the lengths,
// so a changed order in one of the two lists still compiles.
constexpr const char* kBoxKeys[] = {
    "Active",           "CombineMultiLines",   "IgnoreCharSet",
    "TranslateHeaders", "CopyToSubjectWindow", "CopyPlainToSubjectWindow",
};
static_assert(std::size(kBoxKeys) == kOptionBoxes.size());

// The options when no key is in the file, in kOptionBoxes order: only CombineMultiLines is off.
// Tests that start without a file, or with some keys left out, reckon their expected states from
// this.
constexpr BoxStates kDefaults = {true, false, true, true, true, true};

// One digit for each box in dialog order, so a failed comparison prints readable text: kDefaults
// gives "101111".
std::string Describe(const BoxStates& boxes) {
    std::string text;
    for (bool on : boxes) {
        text += on ? '1' : '0';
    }
    return text;
}

// The keys of section "Options" with their texts, as the profile functions read them.
std::map<std::string, std::string> SettingsFileKeys(const std::string& ini) {
    // With a null key name the profile function returns all key names, each ended by a null, with
    // one more null after the last. A missing section leaves an empty first name, so the map comes
    // back empty.
    std::vector<char> names(4096);
    GetPrivateProfileStringA("Options", nullptr, "", names.data(), static_cast<DWORD>(names.size()),
                             ini.c_str());
    std::map<std::string, std::string> keys;
    // Steps over a name and its terminator: from "Active" the next name is 6 + 1 characters on.
    for (const char* name = names.data(); *name != '\0'; name += std::strlen(name) + 1) {
        char text[64] = "";
        GetPrivateProfileStringA("Options", name, "", text, sizeof text, ini.c_str());
        keys[name] = text;
    }
    return keys;
}

// A fresh DLL with its own configuration directory; the options go with the DLL.
class SettingsDialog : public FreshPlugin {
protected:
    void SetUp() override {
        FreshPlugin::SetUp();
        ini = SettingsFileIn(dir);
    }
    void TearDown() override {
        FreshPlugin::TearDown();
        // The path holds a file, a directory (in the test of the unwritable file) or nothing, so
        // both removals are tried and their results ignored. The configuration directory goes
        // last, because only an empty directory can be removed.
        DeleteFileA(ini.c_str());
        RemoveDirectoryA(ini.c_str());
        RemoveDirectoryA(dir.c_str());
    }

    // Writes the settings file with exactly these lines, then initialises the plug-in.
    void Start(const std::string& lines) {
        // A failed assertion leaves only this function, so the plug-in is not initialised from a
        // file that was not written. The calling test carries on after it.
        ASSERT_TRUE(WriteSettingsFile(dir, lines));
        ASSERT_EQ(InitPlugin(plugin, dir), Ok);
    }

    // Initialises the plug-in without a settings file.
    void StartWithoutFile() {
        DeleteFileA(ini.c_str());
        ASSERT_EQ(InitPlugin(plugin, dir), Ok);
    }

    // The settings file's lines for these box states (`on` as the text for on).
    static std::string Lines(const BoxStates& boxes, const char* on = "1") {
        // Off is always written as 0, while the caller picks the text for on. With "5", the states
        // 1,0,... give "Active=5" and then "CombineMultiLines=0".
        std::string lines;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            lines += std::string(kBoxKeys[i]) + "=" + (boxes[i] ? on : "0") + "\r\n";
        }
        return lines;
    }

    // Path of the settings file inside dir, set for each test in SetUp.
    std::string ini;
};

TEST_F(SettingsDialog, OpensWithTheBoxesOfTheLoadedOptions) {
    // All on, all off, and two alternating patterns that are each other's inverse: a mix-up of two
    // neighbouring boxes shows in the last two, though not in the first two.
    const BoxStates sets[] = {
        {true, true, true, true, true, true},
        {false, false, false, false, false, false},
        {true, false, true, false, true, false},
        {false, true, false, true, false, true},
    };
    for (const BoxStates& set : sets) {
        SCOPED_TRACE(Describe(set));
        Start(Lines(set, "5"));  // any nonzero value is on
        // Filled inside the script, because the controls exist only while the dialog runs; the
        // expectations follow once it has closed.
        bool enabled107 = false;
        BoxStates shown{};
        const DialogRun run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
            shown = ReadBoxes(dialog);
            enabled107 = Enabled(dialog, IDC_COPY_PLAIN_TO_SUBJECT);
            return IDCANCEL;
        });
        EXPECT_EQ(run.result, Ok);
        EXPECT_EQ(Describe(shown), Describe(set));
        EXPECT_EQ(enabled107, set[4]) << "box 107 is enabled exactly while 106 is checked";
    }
}

TEST_F(SettingsDialog, Box106EnablesAndDisablesBox107WithoutChangingIt) {
    // Both values are needed: a dialog that forced box 107 on or off when toggling it would still
    // pass with one of them.
    for (bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "107 checked" : "107 unchecked");
        Start(std::string("CopyToSubjectWindow=0\r\nCopyPlainToSubjectWindow=") +
              (plain ? "1" : "0") + "\r\n");
        struct Seen {
            bool enabled;
            bool checked;
        } seen[3] = {};
        const DialogRun run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
            for (int step = 0; step < 3; ++step) {
                // Step 0 records the dialog as it opened. The two clicks then take 106 from off to
                // on and back to off, hence disabled, enabled, disabled for 107.
                if (step > 0) {
                    ClickButton(dialog, IDC_COPY_TO_SUBJECT);
                }
                seen[step] = {Enabled(dialog, IDC_COPY_PLAIN_TO_SUBJECT),
                              Checked(dialog, IDC_COPY_PLAIN_TO_SUBJECT)};
            }
            // OK instead of Cancel, so that the value of the disabled box 107 is stored too and
            // can be checked in the file.
            return IDOK;
        });
        EXPECT_EQ(run.result, Ok);
        const bool enabled[3] = {false, true, false};
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE("after " + std::to_string(step) + " clicks on 106");
            EXPECT_EQ(seen[step].enabled, enabled[step]);
            EXPECT_EQ(seen[step].checked, plain);
        }
        // The default of -1 tells a missing key from a stored 0.
        EXPECT_EQ(GetPrivateProfileIntA("Options", "CopyToSubjectWindow", -1, ini.c_str()), 0);
        EXPECT_EQ(GetPrivateProfileIntA("Options", "CopyPlainToSubjectWindow", -1, ini.c_str()),
                  plain ? 1 : 0);
    }
}

TEST_F(SettingsDialog, EachClickChangesTheOptionAtOnce) {
    Start("Active=1\r\n");
    std::vector<ResultCode> answers;
    RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
        // Asks the plug-in from the script, while the dialog is still open. Starting from on,
        // three clicks give off, on, off; the odd count leaves Active off, so Cancel has a change
        // to undo.
        for (int i = 0; i < 3; ++i) {
            ClickButton(dialog, IDC_ACTIVE);
            answers.push_back(AskIncoming());
        }
        return IDCANCEL;
    });
    EXPECT_EQ(answers, (std::vector<ResultCode>{NotTranslated, TranslateNow, NotTranslated}));
    EXPECT_EQ(AskIncoming(), TranslateNow) << "Cancel puts Active back";
}

TEST_F(SettingsDialog, CancelRestoresEveryOptionAndWritesNothing) {
    // Active and 106 are on here, as in kDefaults: the script needs 107 enabled to click it, and
    // the answer after Cancel is expected to be TranslateNow in both rounds.
    const BoxStates set = {true, false, true, false, true, true};
    for (bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "with a settings file" : "without a settings file");
        if (withFile) {
            // A store would turn each 7 into 1, so even writing back unchanged options would alter
            // the text compared below.
            Start(Lines(set, "7") + "AppendPluginVersion=0\r\n");
        } else {
            StartWithoutFile();
        }
        const std::string before = ReadTextFile(ini);
        const BoxStates opened = withFile ? set : kDefaults;
        BoxStates toggled{};
        const DialogRun run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
            // 107 first: it is disabled once 106 goes off.
            for (auto box = kOptionBoxes.rbegin(); box != kOptionBoxes.rend(); ++box) {
                ClickButton(dialog, *box);
            }
            toggled = ReadBoxes(dialog);
            return IDCANCEL;
        });
        EXPECT_EQ(run.result, Ok);
        EXPECT_TRUE(run.boxes.empty());
        // The script clicks each box once, so the expected state is the inverse of the opening
        // one: "101011" becomes "010100".
        BoxStates flipped = opened;
        for (bool& on : flipped) {
            on = !on;
        }
        EXPECT_EQ(Describe(toggled), Describe(flipped)) << "every click took effect";
        // This opens and cancels a second dialog, so the file checks below cover both runs.
        EXPECT_EQ(Describe(OptionsShownByDialog(plugin)), Describe(opened));
        EXPECT_EQ(AskIncoming(), TranslateNow);
        if (withFile) {
            EXPECT_EQ(ReadTextFile(ini), before);
        } else {
            EXPECT_EQ(GetFileAttributesA(ini.c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
}

TEST_F(SettingsDialog, OkWritesTheSixKeysAsZeroOrOne) {
    // Without a settings file: the six keys appear, AppendPluginVersion does not.
    StartWithoutFile();
    DialogRun run = RunSettingsDialog(plugin, [](HWND, DialogRun&) { return IDOK; });
    EXPECT_EQ(run.result, Ok);
    EXPECT_TRUE(run.boxes.empty());
    // The whole map is compared, so an additional key fails the test just as a missing one does.
    EXPECT_EQ(SettingsFileKeys(ini), (std::map<std::string, std::string>{
                                         {"Active", "1"},
                                         {"CombineMultiLines", "0"},
                                         {"IgnoreCharSet", "1"},
                                         {"TranslateHeaders", "1"},
                                         {"CopyToSubjectWindow", "1"},
                                         {"CopyPlainToSubjectWindow", "1"},
                                     }));

    // A hand-edited file: 7 comes back as 1, AppendPluginVersion=0 is left alone, clicks
    // are written.
    Start(
        "Active=7\r\nAppendPluginVersion=0\r\nCombineMultiLines=0\r\nIgnoreCharSet=1\r\n"
        "TranslateHeaders=1\r\nCopyToSubjectWindow=1\r\nCopyPlainToSubjectWindow=1\r\n");
    run = RunSettingsDialog(plugin, [](HWND dialog, DialogRun&) {
        // One box goes from off to on and the other from on to off, so both directions of a change
        // are stored.
        ClickButton(dialog, IDC_COMBINE_MULTI_LINES);
        ClickButton(dialog, IDC_TRANSLATE_HEADERS);
        return IDOK;
    });
    EXPECT_EQ(run.result, Ok);
    EXPECT_EQ(SettingsFileKeys(ini), (std::map<std::string, std::string>{
                                         {"Active", "1"},
                                         {"AppendPluginVersion", "0"},
                                         {"CombineMultiLines", "1"},
                                         {"IgnoreCharSet", "1"},
                                         {"TranslateHeaders", "0"},
                                         {"CopyToSubjectWindow", "1"},
                                         {"CopyPlainToSubjectWindow", "1"},
                                     }));
    // Looks at the options the plug-in now holds, where the check above looked at the file.
    EXPECT_EQ(Describe(OptionsShownByDialog(plugin)),
              Describe({true, true, true, false, true, true}));
}

TEST_F(SettingsDialog, AnUnwritableSettingsFileShowsOneErrorAndKeepsTheNewValues) {
    // A directory standing at the file's path makes every write to it fail, while the plug-in can
    // still initialise and falls back on the defaults.
    ASSERT_NE(CreateDirectoryA(ini.c_str(), nullptr), 0);  // root ignores permissions
    ASSERT_EQ(InitPlugin(plugin, dir), Ok);
    HWND dialogSeen = nullptr;
    bool errorShown = false;
    const DialogRun run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun& r) {
        dialogSeen = dialog;
        ClickButton(dialog, IDC_ACTIVE);
        ClickButton(dialog, IDC_COMBINE_MULTI_LINES);
        // Pressed here and not through the return value, because this call reports whether the
        // click opened a box. The 0 returned below keeps RunSettingsDialog from pressing a button
        // again.
        errorShown = PressForMessageBox(dialog, IDOK, r);
        return 0;  // OK has been pressed
    });
    EXPECT_EQ(run.result, Failed);
    EXPECT_TRUE(errorShown);
    // Stops the test when the count is wrong, since the next lines index the first box.
    ASSERT_EQ(run.boxes.size(), 1u) << "one box for the whole store pass";
    EXPECT_EQ(run.boxes[0].text, "Can not store new values");
    EXPECT_EQ(run.boxes[0].icon, LoadIconA(nullptr, IDI_ERROR));
    EXPECT_EQ(run.boxes[0].owner, dialogSeen);

    EXPECT_EQ(AskIncoming(), NotTranslated) << "Active stays off for this run";
    // The defaults "101111" with the two clicked boxes flipped: "011111".
    EXPECT_EQ(Describe(OptionsShownByDialog(plugin)),
              Describe({false, true, true, true, true, true}));
    EXPECT_NE(GetFileAttributesA(ini.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// Fails CheckDlgButton for box 103 and records which boxes the dialog tried to set.
std::vector<int> boxesSet;
// Must be filled before the import is redirected, as the replacement passes every box but 103 on
// to it.
decltype(&CheckDlgButton) realCheckDlgButton = nullptr;
BOOL WINAPI FailBox103(HWND dialog, int control, UINT state) {
    // Recorded before the outcome is chosen, so the box that fails is in the list as well.
    boxesSet.push_back(control);
    return control == IDC_IGNORE_CHARSET ? FALSE : realCheckDlgButton(dialog, control, state);
}

TEST_F(SettingsDialog, ABoxThatCannotBeSetEndsTheDialogAtOnce) {
    Start(Lines({true, true, true, true, true, true}));
    void* check = SystemFunction("user32.dll", "CheckDlgButton");
    realCheckDlgButton = reinterpret_cast<decltype(&CheckDlgButton)>(check);
    // Without a redirected slot the dialog would open normally and the test would prove nothing,
    // so it stops here.
    ASSERT_TRUE(
        RedirectImport(plugin.dll, "user32.dll", check, reinterpret_cast<void*>(&FailBox103)));
    boxesSet.clear();
    // The script is not expected to run: no dialog is painted, and the robot is released when the
    // host's call returns. Should the dialog appear after all, IDCANCEL closes it.
    const DialogRun run = RunSettingsDialog(plugin, [](HWND, DialogRun&) { return IDCANCEL; });
    // Put back before the dialog is opened again below, which has to set all six boxes.
    RedirectImport(plugin.dll, "user32.dll", reinterpret_cast<void*>(&FailBox103), check);

    EXPECT_EQ(run.result, Failed);
    EXPECT_FALSE(run.shown);
    EXPECT_EQ(boxesSet, (std::vector<int>{IDC_ACTIVE, IDC_COMBINE_MULTI_LINES, IDC_IGNORE_CHARSET}))
        << "no box is set after the failure";
    // The failed opening has left the loaded options as they were.
    EXPECT_EQ(Describe(OptionsShownByDialog(plugin)), "111111");
}

TEST(SettingsDialogResource, ADialogThatCannotBeCreatedFails) {
    // Null data leaves the dialog template out of the copy and keeps the other resources, so the
    // DLL still loads and only creating the dialog fails.
    ASSERT_TRUE(
        CopyPluginWithResource("LarkspindleNoDialog.dll", RT_DIALOG, IDD_SETTINGS, nullptr));
    Plugin plugin = LoadPlugin("LarkspindleNoDialog.dll");
    ASSERT_NE(plugin.dll, nullptr);
    const DialogRun run = RunSettingsDialog(plugin, [](HWND, DialogRun&) { return IDCANCEL; });
    UnloadPlugin(plugin);
    // Deleted after unloading, because Windows does not delete the file of a loaded DLL.
    DeleteFileA("LarkspindleNoDialog.dll");
    EXPECT_EQ(run.result, Failed);
    EXPECT_FALSE(run.shown);
}

}  // namespace
