// The settings dialog against the option table and the settings file: the boxes at
// opening, greyed boxes, live clicks, Cancel, OK, the keyboard's order, a settings file
// that cannot be written, and a dialog that cannot be built.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/dialog_helpers.h"
#include "tests/host/plugin_fixture.h"
#include "tests/support/translate_host.h"

namespace {

constexpr const char* kBoxKeys[] = {
    "Active",           "CombineMultiLines",   "IgnoreCharSet",
    "TranslateHeaders", "CopyToSubjectWindow", "CopyPlainToSubjectWindow",
    "TranslateUtf8",    "TranslateRawHeaders", "RepairCharsetLabels",
    "TranslateLatin",   "TranslateBody",       "LabelOutgoingText",
};
static_assert(std::size(kBoxKeys) == kOptionBoxes.size());

// Positions in kOptionBoxes.
enum Box : int {
    kActiveBox = 0,
    kHeadersBox = 3,
    kSubjectBox = 4,
    kPlainSubjectBox = 5,
    kUtf8Box = 6,
    kRawBox = 7,
    kRepairBox = 8,
    kLatinBox = 9,
    kBodyBox = 10,
    kLabelBox = 11,
};

// Which boxes each box works under, as the user is told: it is greyed while they are
// all off. The boxes not listed are always enabled.
struct Greying {
    Box box;
    std::vector<Box> masters;
};
const Greying kGreying[] = {
    {kPlainSubjectBox, {kSubjectBox}},
    {kRawBox, {kHeadersBox}},
    {kUtf8Box, {kHeadersBox, kBodyBox}},
    {kRepairBox, {kHeadersBox, kBodyBox}},
    {kLatinBox, {kHeadersBox, kBodyBox}},
    {kBodyBox, {kActiveBox}},
    {kLabelBox, {kActiveBox}},
};

// Box states written as "1" and "0" in the dialog's order, for tables and messages.
BoxStates States(const char* bits) {
    BoxStates states{};
    for (std::size_t i = 0; i < states.size(); ++i) {
        states[i] = bits[i] == '1';
    }
    return states;
}

// One digit for each box in dialog order, so a failed comparison prints readable text: kDefaults
// gives "101111".
std::string Describe(const BoxStates& boxes) {
    std::string text;
    for (bool on : boxes) {
        text += on ? '1' : '0';
    }
    return text;
}

const BoxStates kDefaults = States("101111111111");

// Which boxes should be enabled while the options are `states`.
BoxStates ExpectedEnabled(const BoxStates& states) {
    BoxStates enabled;
    enabled.fill(true);
    for (const Greying& g : kGreying) {
        bool any = false;
        for (Box master : g.masters) {
            any = any || states[master];
        }
        enabled[g.box] = any;
    }
    return enabled;
}

BoxStates ReadEnabled(HWND dialog) {
    BoxStates enabled{};
    for (std::size_t i = 0; i < kOptionBoxes.size(); ++i) {
        enabled[i] = Enabled(dialog, kOptionBoxes[i]);
    }
    return enabled;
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

TEST_F(SettingsDialog, OpensWithTheBoxesOfTheLoadedOptionsAndGreysByThem) {
    // Between them every master both on and off, and TranslateHeaders and TranslateBody
    // in all four pairings.
    for (const char* set : {"111111111111", "000000000000", "101010101010", "010101010101"}) {
        SCOPED_TRACE(set);
        Start(Lines(States(set), "5"));  // any nonzero value is on
        BoxStates shown{};
        BoxStates enabled{};
        const DialogRun run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
            shown = ReadBoxes(dialog);
            enabled = ReadEnabled(dialog);
            return IDCANCEL;
        });
        EXPECT_EQ(run.result, Ok);
        EXPECT_EQ(Describe(shown), set);
        EXPECT_EQ(Describe(enabled), Describe(ExpectedEnabled(States(set))))
            << "a box is greyed exactly while the options it works under are off";
    }
}

TEST_F(SettingsDialog, CopyToSubjectEnablesAndDisablesCopyPlainWithoutChangingIt) {
    for (bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "IDC_COPY_PLAIN_TO_SUBJECT checked"
                           : "IDC_COPY_PLAIN_TO_SUBJECT unchecked");
        Start(std::string("CopyToSubjectWindow=0\r\nCopyPlainToSubjectWindow=") +
              (plain ? "1" : "0") + "\r\n");
        struct Seen {
            bool enabled;
            bool checked;
        } seen[3] = {};
        const DialogRun run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
            for (int step = 0; step < 3; ++step) {
                if (step > 0) {
                    ClickButton(dialog, IDC_COPY_TO_SUBJECT);
                }
                seen[step] = {Enabled(dialog, IDC_COPY_PLAIN_TO_SUBJECT),
                              Checked(dialog, IDC_COPY_PLAIN_TO_SUBJECT)};
            }
            return IDOK;
        });
        EXPECT_EQ(run.result, Ok);
        const bool enabled[3] = {false, true, false};
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE("after " + std::to_string(step) + " clicks on IDC_COPY_TO_SUBJECT");
            EXPECT_EQ(seen[step].enabled, enabled[step]);
            EXPECT_EQ(seen[step].checked, plain);
        }
        EXPECT_EQ(GetPrivateProfileIntA("Options", "CopyToSubjectWindow", -1, ini.c_str()), 0);
        EXPECT_EQ(GetPrivateProfileIntA("Options", "CopyPlainToSubjectWindow", -1, ini.c_str()),
                  plain ? 1 : 0);
    }
}

TEST_F(SettingsDialog, GreyingFollowsEachMasterBothWaysAndKeepsTheValues) {
    // TranslateHeaders and TranslateBody each enable their boxes from grey and grey them
    // again, alone and with the other one on; then Active, then CopyToSubjectWindow.
    const int clicks[] = {kHeadersBox, kBodyBox,    kHeadersBox, kBodyBox,
                          kBodyBox,    kHeadersBox, kBodyBox,    kHeadersBox,
                          kActiveBox,  kActiveBox,  kSubjectBox, kSubjectBox};
    for (const char* set : {"100001111101", "100000000000"}) {
        SCOPED_TRACE(std::string("opened with ") + set);
        Start(Lines(States(set)));
        std::vector<std::string> seen;
        std::vector<std::string> expected;
        const DialogRun run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
            BoxStates states = States(set);
            for (int step = 0; step <= static_cast<int>(std::size(clicks)); ++step) {
                if (step > 0) {
                    const int box = clicks[step - 1];
                    ClickButton(dialog, kOptionBoxes[box]);
                    states[box] = !states[box];
                }
                // What each box shows, then whether it is enabled.
                seen.push_back(Describe(ReadBoxes(dialog)) + " " + Describe(ReadEnabled(dialog)));
                expected.push_back(Describe(states) + " " + Describe(ExpectedEnabled(states)));
            }
            return IDOK;
        });
        EXPECT_EQ(run.result, Ok);
        EXPECT_EQ(seen, expected);
        // A box kept its value while greyed, and OK writes it as it is.
        const BoxStates opened = States(set);
        for (Box box : {kPlainSubjectBox, kUtf8Box, kRawBox, kRepairBox, kLatinBox, kLabelBox}) {
            EXPECT_EQ(GetPrivateProfileIntA("Options", kBoxKeys[box], -1, ini.c_str()),
                      opened[box] ? 1 : 0)
                << kBoxKeys[box];
        }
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

// A header line that each of these boxes changes the translation of.
struct Effect {
    Box box;
    const char* line;  // the header line in, CR LF included
    const char* on;    // the line out with the option on
    const char* off;   // and off
};
const Effect kEffects[] = {
    {kUtf8Box, "Subject: =?utf-8?B?0J/RgNC40LLQtdGC?=\r\n",
     "Subject: \xCF\xF0\xE8\xE2\xE5\xF2\r\n",  // «Привет» in Windows-1251
     "Subject: \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n"},  // its UTF-8 bytes
    {kRawBox, "From: \xE9\xD7\xC1\xCE \xF0\xC5\xD4\xD2\xCF\xD7 <ivan@example.ru>\r\n",  // KOI8-R
     "From: \xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2 <ivan@example.ru>\r\n",
     "From: \xE9\xD7\xC1\xCE \xF0\xC5\xD4\xD2\xCF\xD7 <ivan@example.ru>\r\n"},
    // A name only the repair knows; else an unknown charset, decoded byte for byte.
    {kRepairBox, "Subject: =?koi8?Q?=F0=D2=C9=D7=C5=D4?=\r\n",
     "Subject: \xCF\xF0\xE8\xE2\xE5\xF2\r\n", "Subject: \xF0\xD2\xC9\xD7\xC5\xD4\r\n"},
    {kLatinBox, "Subject: =?iso-8859-1?Q?Andr=E9?=\r\n", "Subject: Andre\r\n",
     "Subject: Andr\xE9\r\n"},
};

TEST_F(SettingsDialog, EachClickOnALaterBoxChangesTheTranslationAtOnce) {
    Start("CopyToSubjectWindow=0\r\n");  // no subject box to look for
    std::vector<std::string> seen;
    std::vector<std::string> expected;
    RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
        for (const Effect& e : kEffects) {
            const MessageFile in = WriteMessage("dialog.msg", std::string(e.line) + "\r\nbody");
            for (int clicks = 0; clicks < 3; ++clicks) {
                if (clicks > 0) {
                    ClickButton(dialog, kOptionBoxes[e.box]);
                }
                const char* out = clicks == 1 ? e.off : e.on;
                seen.push_back(std::string(kBoxKeys[e.box]) + ": " +
                               RunTranslator(plugin, kIncomingTranslator, in).output);
                expected.push_back(std::string(kBoxKeys[e.box]) + ": " + out + "\r\nbody");
            }
            DeleteFileA(in.path.c_str());
        }
        return IDCANCEL;
    });
    EXPECT_EQ(seen, expected);
}

TEST_F(SettingsDialog, CancelRestoresEveryOptionAndWritesNothing) {
    const BoxStates set = States("100111010110");
    for (bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "with a settings file" : "without a settings file");
        if (withFile) {
            Start(Lines(set, "7") + "AppendPluginVersion=0\r\n");
        } else {
            StartWithoutFile();
        }
        const std::string before = ReadTextFile(ini);
        const BoxStates opened = withFile ? set : kDefaults;
        BoxStates toggled{};
        const DialogRun run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
            // Last box first: each box is clicked before the ones it works under can grey it
            // (TranslateHeaders, on in both, keeps the UTF-8, repair and Latin boxes enabled).
            for (auto box = kOptionBoxes.rbegin(); box != kOptionBoxes.rend(); ++box) {
                ClickButton(dialog, *box);
            }
            toggled = ReadBoxes(dialog);
            return IDCANCEL;
        });
        EXPECT_EQ(run.result, Ok);
        EXPECT_TRUE(run.boxes.empty());
        BoxStates flipped = opened;
        for (bool& on : flipped) {
            on = !on;
        }
        EXPECT_EQ(Describe(toggled), Describe(flipped)) << "every click took effect";
        EXPECT_EQ(Describe(OptionsShownByDialog(plugin)), Describe(opened));
        EXPECT_EQ(AskIncoming(), TranslateNow);
        if (withFile) {
            EXPECT_EQ(ReadTextFile(ini), before);
        } else {
            EXPECT_EQ(GetFileAttributesA(ini.c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
}

TEST_F(SettingsDialog, OkWritesTheKeyOfEveryBoxAsZeroOrOne) {
    // Without a settings file: a key for every box appears, AppendPluginVersion does not.
    StartWithoutFile();
    DialogRun run = RunSettingsDialog(plugin, [](HWND, DialogRun&) { return IDOK; });
    EXPECT_EQ(run.result, Ok);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(SettingsFileKeys(ini), (std::map<std::string, std::string>{
                                         {"Active", "1"},
                                         {"CombineMultiLines", "0"},
                                         {"IgnoreCharSet", "1"},
                                         {"TranslateHeaders", "1"},
                                         {"CopyToSubjectWindow", "1"},
                                         {"CopyPlainToSubjectWindow", "1"},
                                         {"TranslateUtf8", "1"},
                                         {"TranslateRawHeaders", "1"},
                                         {"RepairCharsetLabels", "1"},
                                         {"TranslateLatin", "1"},
                                         {"TranslateBody", "1"},
                                         {"LabelOutgoingText", "1"},
                                     }));

    // A hand-edited file: 7 and 5 come back as 1, AppendPluginVersion=0 is left alone,
    // clicks are written.
    Start(
        "Active=7\r\nAppendPluginVersion=0\r\nCombineMultiLines=0\r\nIgnoreCharSet=1\r\n"
        "TranslateHeaders=1\r\nCopyToSubjectWindow=1\r\nCopyPlainToSubjectWindow=1\r\n"
        "TranslateUtf8=0\r\nTranslateLatin=5\r\n");
    run = RunSettingsDialog(plugin, [](HWND dialog, DialogRun&) {
        ClickButton(dialog, IDC_COMBINE_MULTI_LINES);
        ClickButton(dialog, IDC_TRANSLATE_HEADERS);
        ClickButton(dialog, IDC_TRANSLATE_UTF8);
        ClickButton(dialog, IDC_LABEL_OUTGOING_TEXT);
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
                                         {"TranslateUtf8", "1"},
                                         {"TranslateRawHeaders", "1"},
                                         {"RepairCharsetLabels", "1"},
                                         {"TranslateLatin", "1"},
                                         {"TranslateBody", "1"},
                                         {"LabelOutgoingText", "0"},
                                     }));
    EXPECT_EQ(Describe(OptionsShownByDialog(plugin)), "111011111110");
}

TEST_F(SettingsDialog, EveryLaterBoxIsWrittenByOkBothWays) {
    StartWithoutFile();
    const Box later[] = {kUtf8Box, kRawBox, kRepairBox, kLatinBox, kBodyBox, kLabelBox};
    // Off from the defaults, then on again: each key follows its own box.
    for (const char* written : {"0", "1"}) {
        SCOPED_TRACE(std::string("clicked to ") + written);
        const DialogRun run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
            for (Box box : later) {
                ClickButton(dialog, kOptionBoxes[box]);
            }
            return IDOK;
        });
        EXPECT_EQ(run.result, Ok);
        const std::map<std::string, std::string> keys = SettingsFileKeys(ini);
        for (std::size_t i = 0; i < kOptionBoxes.size(); ++i) {
            const bool clicked = std::find(std::begin(later), std::end(later),
                                           static_cast<Box>(i)) != std::end(later);
            const std::string expected = clicked ? written : kDefaults[i] ? "1" : "0";
            const auto key = keys.find(kBoxKeys[i]);
            ASSERT_NE(key, keys.end()) << kBoxKeys[i];
            EXPECT_EQ(key->second, expected) << kBoxKeys[i];
        }
        EXPECT_EQ(keys.size(), kOptionBoxes.size()) << "no key without a box";
    }
}

TEST_F(SettingsDialog, TheKeyboardRunsThroughEveryControlInTheOrderTheyWereMade) {
    StartWithoutFile();
    std::vector<int> made;    // every control but the group's frame, in creation order
    std::vector<int> tabbed;  // the tab key's round from the first control
    RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
        for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            const auto style = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE));
            if ((style & BS_TYPEMASK) != BS_GROUPBOX) {
                made.push_back(GetDlgCtrlID(c));
            }
        }
        HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
        HWND c = first;
        do {
            tabbed.push_back(GetDlgCtrlID(c));
            c = GetNextDlgTabItem(dialog, c, FALSE);
        } while (c != nullptr && c != first && tabbed.size() <= made.size());
        return IDCANCEL;
    });
    std::vector<int> expected(kOptionBoxes.begin(), kOptionBoxes.end());
    expected.insert(expected.end(), {IDOK, IDCANCEL, IDC_ABOUT, IDC_HELP_BUTTON});
    EXPECT_EQ(made, expected);
    EXPECT_EQ(tabbed, expected);
}

TEST_F(SettingsDialog, AnUnwritableSettingsFileShowsOneErrorAndKeepsTheNewValues) {
    ASSERT_NE(CreateDirectoryA(ini.c_str(), nullptr), 0);  // root ignores permissions
    ASSERT_EQ(InitPlugin(plugin, dir), Ok);
    HWND dialogSeen = nullptr;
    bool errorShown = false;
    const DialogRun run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun& r) {
        dialogSeen = dialog;
        ClickButton(dialog, IDC_ACTIVE);
        ClickButton(dialog, IDC_COMBINE_MULTI_LINES);
        errorShown = PressForMessageBox(dialog, IDOK, r);
        return 0;  // OK has been pressed
    });
    EXPECT_EQ(run.result, Failed);
    EXPECT_TRUE(errorShown);
    ASSERT_EQ(run.boxes.size(), 1u) << "one box for the whole store pass";
    EXPECT_EQ(run.boxes[0].text, "Can not store new values");
    EXPECT_EQ(run.boxes[0].icon, LoadIconA(nullptr, IDI_ERROR));
    EXPECT_EQ(run.boxes[0].owner, dialogSeen);

    EXPECT_EQ(AskIncoming(), NotTranslated) << "Active stays off for this run";
    EXPECT_EQ(Describe(OptionsShownByDialog(plugin)), "011111111111");
    EXPECT_NE(GetFileAttributesA(ini.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// Fails CheckDlgButton for IDC_IGNORE_CHARSET and records which boxes the dialog tried to set.
std::vector<int> boxesSet;
decltype(&CheckDlgButton) realCheckDlgButton = nullptr;
BOOL WINAPI FailIgnoreCharsetBox(HWND dialog, int control, UINT state) {
    boxesSet.push_back(control);
    return control == IDC_IGNORE_CHARSET ? FALSE : realCheckDlgButton(dialog, control, state);
}

TEST_F(SettingsDialog, ABoxThatCannotBeSetEndsTheDialogAtOnce) {
    Start(Lines(States("111111111111")));
    void* check = SystemFunction("user32.dll", "CheckDlgButton");
    realCheckDlgButton = reinterpret_cast<decltype(&CheckDlgButton)>(check);
    ASSERT_TRUE(RedirectImport(plugin.dll, "user32.dll", check,
                               reinterpret_cast<void*>(&FailIgnoreCharsetBox)));
    boxesSet.clear();
    const DialogRun run = RunSettingsDialog(plugin, [](HWND, DialogRun&) { return IDCANCEL; });
    RedirectImport(plugin.dll, "user32.dll", reinterpret_cast<void*>(&FailIgnoreCharsetBox), check);

    EXPECT_EQ(run.result, Failed);
    EXPECT_FALSE(run.shown);
    EXPECT_EQ(boxesSet, (std::vector<int>{IDC_ACTIVE, IDC_COMBINE_MULTI_LINES, IDC_IGNORE_CHARSET}))
        << "no box is set after the failure";
    EXPECT_EQ(Describe(OptionsShownByDialog(plugin)), "111111111111");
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
