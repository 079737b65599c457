// The Help button: with a WinHelp file in the configuration folder its contents open and
// the file is closed after the dialog; without one the HTML help page opens with the shell's
// "open" command, from the configuration folder or else the DLL's own; with neither a box
// says where the page was looked for. The plug-in's calls to WinHelpA and ShellExecuteA are
// caught by pointing the DLL's imports at recorders. Where the shell itself is tried, the
// recorder passes the call on, and the shell's "open" command for .html runs
// open_recorder.exe, a program of ours.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/dialog_helpers.h"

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

struct ShellCall {
    HWND owner;
    std::string verb;
    std::string file;
    bool parameters;  // any parameters or folder were given
    int show;
    INT_PTR answer;  // above 32: a program was started
};

std::vector<ShellCall> shellCalls;
// The answer when the shell is not asked: a number in the type of a handle.
INT_PTR shellAnswer = SE_ERR_NOASSOC;
bool askTheShell = false;

HINSTANCE WINAPI RecordShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                    LPCSTR folder, INT show) {
    const INT_PTR answer =
        askTheShell
            ? reinterpret_cast<INT_PTR>(ShellExecuteA(owner, verb, file, parameters, folder, show))
            : shellAnswer;
    shellCalls.push_back({owner, verb != nullptr ? verb : "(null)",
                          file != nullptr ? file : "(null)",
                          parameters != nullptr || folder != nullptr, show, answer});
    return reinterpret_cast<HINSTANCE>(answer);  // NOLINT(performance-no-int-to-ptr)
}

// Catches one of the DLL's imports for as long as it lives.
class Redirected {
public:
    Redirected(HMODULE dll, const char* library, const char* function, void* to)
        : dll_(dll), library_(library), from_(SystemFunction(library, function)), to_(to) {
        redirected_ = RedirectImport(dll_, library_, from_, to_);
    }
    ~Redirected() {
        if (redirected_) {
            RedirectImport(dll_, library_, to_, from_);
        }
    }
    Redirected(const Redirected&) = delete;
    Redirected& operator=(const Redirected&) = delete;
    bool Done() const { return redirected_; }

private:
    HMODULE dll_;
    const char* library_;
    void* from_;
    void* to_;
    bool redirected_ = false;
};

// A folder of its own with a copy of Larkspindle.dll, so that what lies beside the DLL is
// up to the test; and a configuration folder.
struct HelpFolders {
    std::string config = MakeConfigDirectory("help-config");
    std::string plugin = MakeConfigDirectory("help-plugin");
    std::string dll = plugin + "\\Larkspindle.dll";

    std::string HelpFile() const { return config + "\\Larkspindle.HLP"; }
    std::string ConfigPage() const { return config + "\\Larkspindle.html"; }
    std::string PluginPage() const { return plugin + "\\Larkspindle.html"; }

    HelpFolders() { CopyFileA("Larkspindle.dll", dll.c_str(), FALSE); }
    ~HelpFolders() {
        for (const std::string& file :
             {HelpFile(), ConfigPage(), PluginPage(), dll, SettingsFileIn(config)}) {
            DeleteFileA(file.c_str());
        }
        RemoveDirectoryA(config.c_str());
        RemoveDirectoryA(plugin.c_str());
    }
    HelpFolders(const HelpFolders&) = delete;
    HelpFolders& operator=(const HelpFolders&) = delete;
};

bool Put(const std::string& file) {
    return WriteTextFile(file, "<html><body>Larkspindle</body></html>\r\n");
}

TEST(HelpButton, WithAHelpFileOpensItsContentsAndClosesItOnceAfterTheDialog) {
    struct Case {
        const char* why;
        int presses;
        int close;  // IDOK or IDCANCEL
        BOOL answer;
    } const cases[] = {
        {"help never pressed: the help system is not called", 0, IDCANCEL, TRUE},
        {"twice, then Cancel", 2, IDCANCEL, TRUE},
        {"once, then OK", 1, IDOK, TRUE},
        {"the help system failing changes nothing", 2, IDCANCEL, FALSE},
    };
    const HelpFolders folders;
    // The help file wins over a page beside it.
    ASSERT_TRUE(WriteTextFile(folders.HelpFile(), "not read: WinHelp is caught"));
    ASSERT_TRUE(Put(folders.ConfigPage()));
    ASSERT_TRUE(Put(folders.PluginPage()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Plugin plugin = LoadPlugin(folders.dll.c_str());
        ASSERT_NE(plugin.dll, nullptr);
        ASSERT_EQ(InitPlugin(plugin, folders.config), Ok);
        helpCalls.clear();
        shellCalls.clear();
        helpAnswer = c.answer;
        DialogRun run;
        HWND dialogSeen = nullptr;
        {
            const Redirected winHelp(plugin.dll, "user32.dll", "WinHelpA",
                                     reinterpret_cast<void*>(&RecordWinHelp));
            const Redirected shell(plugin.dll, "shell32.dll", "ShellExecuteA",
                                   reinterpret_cast<void*>(&RecordShellExecute));
            ASSERT_TRUE(winHelp.Done() && shell.Done());
            run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
                dialogSeen = dialog;
                for (int i = 0; i < c.presses; ++i) {
                    ClickButton(dialog, IDC_HELP_BUTTON);
                }
                return c.close;
            });
        }
        UnloadPlugin(plugin);

        EXPECT_EQ(run.result, Ok);
        EXPECT_TRUE(run.boxes.empty());
        EXPECT_TRUE(shellCalls.empty()) << "the page opened: " << shellCalls[0].file;
        const std::size_t expected = c.presses == 0 ? 0 : c.presses + 1;
        ASSERT_EQ(helpCalls.size(), expected);
        for (std::size_t i = 0; i < helpCalls.size(); ++i) {
            SCOPED_TRACE("call " + std::to_string(i));
            const bool last = i + 1 == helpCalls.size();
            EXPECT_EQ(helpCalls[i].file, folders.HelpFile());
            EXPECT_EQ(helpCalls[i].command, last ? UINT{HELP_QUIT} : UINT{HELP_CONTENTS});
            EXPECT_EQ(helpCalls[i].dialogOpen, !last);
            if (!last) {
                EXPECT_EQ(helpCalls[i].owner, dialogSeen);  // the dialog is the active window
            }
        }
    }
}

// Points the shell's "open" command for .html files at open_recorder.exe while it lives,
// then puts back what the prefix held (the tests' Wine prefix has no such command of its
// own). Wine reads file types from HKEY_CLASSES_ROOT alone, not from the user's
// Software\Classes.
class PageOpener {
public:
    PageOpener() {
        char exe[MAX_PATH] = "";
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string recorder = exe;
        recorder.replace(recorder.rfind('\\') + 1, std::string::npos, "open_recorder.exe");
        record_ = MakeConfigDirectory("help-record") + "\\opened.txt";
        opened_ = CreateEventA(nullptr, FALSE, FALSE, kEvent);
        const std::string command =
            "\"" + recorder + "\" \"" + kEvent + "\" \"" + record_ + "\" \"%1\"";

        HKEY type = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExA(HKEY_CLASSES_ROOT, ".html", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &type, &disposition) != ERROR_SUCCESS) {
            return;
        }
        createdType_ = disposition == REG_CREATED_NEW_KEY;
        char before[256] = "";
        DWORD size = sizeof before;
        hadDefault_ = RegQueryValueExA(type, nullptr, nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(before), &size) == ERROR_SUCCESS;
        before_ = before;
        // Left by a run that was stopped: the prefix had nothing of its own.
        if (before_ == kProgId) {
            createdType_ = true;
        }
        ready_ = SetDefault(type, kProgId) &&
                 SetDefault(HKEY_CLASSES_ROOT, std::string(kProgId) + "\\shell\\open\\command",
                            command) &&
                 opened_ != nullptr;
        RegCloseKey(type);
    }
    ~PageOpener() {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kProgId);
        if (createdType_) {
            RegDeleteTreeA(HKEY_CLASSES_ROOT, ".html");
        } else if (HKEY type = nullptr; RegOpenKeyExA(HKEY_CLASSES_ROOT, ".html", 0, KEY_ALL_ACCESS,
                                                      &type) == ERROR_SUCCESS) {
            if (hadDefault_) {
                SetDefault(type, before_);
            } else {
                RegDeleteValueA(type, nullptr);
            }
            RegCloseKey(type);
        }
        if (opened_ != nullptr) {
            CloseHandle(opened_);
        }
        DeleteFileA(record_.c_str());
        RemoveDirectoryA(record_.substr(0, record_.rfind('\\')).c_str());
    }
    PageOpener(const PageOpener&) = delete;
    PageOpener& operator=(const PageOpener&) = delete;

    bool Ready() const { return ready_; }
    void Forget() const { DeleteFileA(record_.c_str()); }
    // Once the shell has started a program for the page (only the recorder can be
    // started), waits until it has run and returns the page it was asked to open.
    std::string AwaitOpened() const {
        if (shellCalls.size() != 1 || shellCalls[0].answer <= 32) {
            return "(the shell started nothing)";
        }
        WaitForSingleObject(opened_, INFINITE);
        return ReadTextFile(record_);
    }

private:
    static constexpr char kEvent[] = "Larkspindle test: help page opened";
    static constexpr char kProgId[] = "Larkspindle.TestPage";

    static bool SetDefault(HKEY key, const std::string& value) {
        return RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    }
    static bool SetDefault(HKEY root, const std::string& path, const std::string& value) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            return false;
        }
        const bool set = SetDefault(key, value);
        RegCloseKey(key);
        return set;
    }

    std::string record_;
    HANDLE opened_ = nullptr;
    bool createdType_ = false;
    bool hadDefault_ = false;
    std::string before_;
    bool ready_ = false;
};

TEST(HelpButton, WithoutAHelpFileOpensThePageWithTheShell) {
    struct Case {
        const char* why;
        bool inConfig;
        bool besideDll;
        bool expectConfig;  // the configuration folder's page is the one opened
    } const cases[] = {
        {"the page in the configuration folder", true, false, true},
        {"the page beside the DLL, as the package puts it", false, true, false},
        {"both: the configuration folder's first", true, true, true},
    };
    const HelpFolders folders;
    const PageOpener opener;
    ASSERT_TRUE(opener.Ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DeleteFileA(folders.ConfigPage().c_str());
        DeleteFileA(folders.PluginPage().c_str());
        ASSERT_TRUE(!c.inConfig || Put(folders.ConfigPage()));
        ASSERT_TRUE(!c.besideDll || Put(folders.PluginPage()));
        opener.Forget();
        Plugin plugin = LoadPlugin(folders.dll.c_str());
        ASSERT_NE(plugin.dll, nullptr);
        ASSERT_EQ(InitPlugin(plugin, folders.config), Ok);
        helpCalls.clear();
        shellCalls.clear();
        DialogRun run;
        HWND dialogSeen = nullptr;
        std::string opened;
        {
            const Redirected winHelp(plugin.dll, "user32.dll", "WinHelpA",
                                     reinterpret_cast<void*>(&RecordWinHelp));
            // Watched on its way to the shell, so that the wait below knows whether the
            // shell started the recorder.
            const Redirected shell(plugin.dll, "shell32.dll", "ShellExecuteA",
                                   reinterpret_cast<void*>(&RecordShellExecute));
            ASSERT_TRUE(winHelp.Done() && shell.Done());
            askTheShell = true;
            run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun& r) {
                dialogSeen = dialog;
                if (!PressForMessageBox(dialog, IDC_HELP_BUTTON, r)) {
                    opened = opener.AwaitOpened();
                }
                return IDCANCEL;
            });
            askTheShell = false;
        }
        UnloadPlugin(plugin);

        EXPECT_EQ(run.result, Ok);
        ASSERT_TRUE(run.boxes.empty()) << run.boxes[0].text;
        const std::string page = c.expectConfig ? folders.ConfigPage() : folders.PluginPage();
        EXPECT_EQ(opened, page) << "what the shell's open command was given";
        ASSERT_EQ(shellCalls.size(), 1u);
        EXPECT_EQ(shellCalls[0].owner, dialogSeen);
        EXPECT_EQ(shellCalls[0].verb, "open");
        EXPECT_EQ(shellCalls[0].file, page);
        EXPECT_FALSE(shellCalls[0].parameters);
        EXPECT_EQ(shellCalls[0].show, SW_SHOWNORMAL);
        EXPECT_TRUE(helpCalls.empty()) << "no WinHelp call, and no help file to close";
    }
}

TEST(HelpButton, AMessageBoxWhenNoPageCanBeShown) {
    const HelpFolders folders;
    const std::string end = "\n\nIt comes in the plug-in's package, beside Larkspindle.dll.";
    const std::string start = "The help page was not found. Larkspindle looked for it here:\n\n";
    std::string upperPlugin = folders.plugin;
    CharUpperA(upperPlugin.data());
    const std::string notOpened = "The help page could not be opened:\n" + folders.PluginPage() +
                                  "\n\nOpen it in a web browser.";
    struct Case {
        const char* why;
        std::string config;               // the host's configuration folder; empty: none given
        bool page;                        // a page beside the DLL, which the shell fails to open
        std::string text;                 // the box's; empty: the page opened, and no box may come
        INT_PTR answer = SE_ERR_NOASSOC;  // the shell's answer to opening the page
    } const cases[] = {
        {"neither folder has it", folders.config, false,
         start + folders.ConfigPage() + "\n" + folders.PluginPage() + end},
        {"the host gave no configuration folder", "", false, start + folders.PluginPage() + end},
        {"the configuration folder is the DLL's: one place", folders.plugin, false,
         start + folders.PluginPage() + end},
        // Windows' file names ignore case: the folder is one place however it is written.
        {"the DLL's folder in capitals: one place", upperPlugin, false,
         start + upperPlugin + "\\Larkspindle.html" + end},
        {"a page the shell cannot open", folders.config, true, notOpened},
        // Every answer of 32 or below is a failure; 32 is the last of them.
        {"the shell's answer 32, a DLL not found", folders.config, true, notOpened,
         SE_ERR_DLLNOTFOUND},
        {"the shell's answer 0, out of memory", folders.config, true, notOpened, 0},
        {"the shell's answer 33, the first of success: no box", folders.config, true, "", 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        shellAnswer = c.answer;
        DeleteFileA(folders.PluginPage().c_str());
        ASSERT_TRUE(!c.page || Put(folders.PluginPage()));
        Plugin plugin = LoadPlugin(folders.dll.c_str());
        ASSERT_NE(plugin.dll, nullptr);
        HostConfig config{};
        config.size = sizeof config;
        config.configDirectory = c.config.empty() ? nullptr : c.config.c_str();
        PluginDescriptor descriptor{};
        ASSERT_EQ(plugin.init(nullptr, 0, &config, &descriptor), Ok);
        helpCalls.clear();
        shellCalls.clear();
        DialogRun run;
        HWND dialogSeen = nullptr;
        bool boxOpened = false;
        {
            const Redirected winHelp(plugin.dll, "user32.dll", "WinHelpA",
                                     reinterpret_cast<void*>(&RecordWinHelp));
            const Redirected shell(plugin.dll, "shell32.dll", "ShellExecuteA",
                                   reinterpret_cast<void*>(&RecordShellExecute));
            ASSERT_TRUE(winHelp.Done() && shell.Done());
            run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun& r) {
                dialogSeen = dialog;
                boxOpened = PressForMessageBox(dialog, IDC_HELP_BUTTON, r);
                return IDCANCEL;
            });
        }
        UnloadPlugin(plugin);

        EXPECT_EQ(run.result, Ok);
        EXPECT_TRUE(helpCalls.empty());
        EXPECT_EQ(shellCalls.size(), c.page ? 1u : 0u);
        if (c.text.empty()) {
            EXPECT_FALSE(boxOpened);
            EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].text;
            continue;
        }
        EXPECT_TRUE(boxOpened) << "the box came while the dialog handled the click";
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].text, c.text);
        EXPECT_EQ(run.boxes[0].owner, dialogSeen);
        EXPECT_EQ(run.boxes[0].icon, LoadIconA(nullptr, IDI_WARNING));
        EXPECT_EQ(run.boxes[0].buttons, std::vector<int>{IDOK});
    }
    shellAnswer = SE_ERR_NOASSOC;
}

}  // namespace
