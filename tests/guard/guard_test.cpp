// The run-time protection at work in a DLL built like Larkspindle.dll: a write past a
// stack buffer in the guard test's DLL must end the process through the guard, under
// Wine, instead of returning. Each call runs in a child process (this program started
// again with --probe), so the parent can see how it ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kProbeDll[] = "guard_probe.dll";
// How long a child may take; a hung child fails the test instead of hanging it.
constexpr DWORD kChildTimeoutMs = 60000;
// __builtin_trap, with which the guard's failure routine ends the process.
constexpr DWORD kIllegalInstruction = 0xC000001D;

using StackWrite = int (*)(const unsigned char*, int);
using CheckedCopy = int (*)(const unsigned char*, std::size_t);
using GuardWord = std::uintptr_t (*)();

template <typename F>
F Resolve(HMODULE dll, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

// The guard writes its message to the process's console, not to stderr: this copies the
// console's first lines to stderr (the parent's pipe).
void CopyConsoleToStderr() {
    HANDLE console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "no console\n");
        return;
    }
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (GetConsoleScreenBufferInfo(console, &screen)) {
        const SHORT width = screen.dwSize.X;
        std::vector<char> line(static_cast<std::size_t>(width));
        for (SHORT y = 0; y <= screen.dwCursorPosition.Y && y < 8; ++y) {
            DWORD got = 0;
            if (ReadConsoleOutputCharacterA(console, line.data(), static_cast<DWORD>(width),
                                            COORD{0, y}, &got)) {
                std::string text(line.data(), got);
                text.erase(text.find_last_not_of(' ') + 1);
                std::fprintf(stderr, "console: %s\n", text.c_str());
            }
        }
    }
    CloseHandle(console);
}

// An exception nothing handles ends the process with its code, as Windows does when no
// debugger is set up. Wine would start its debugger instead, which waits for nobody.
LONG WINAPI EndWithTheException(EXCEPTION_POINTERS* info) {
    DWORD code = info->ExceptionRecord->ExceptionCode;
    CopyConsoleToStderr();
    std::fprintf(stderr, "ended by exception 0x%08lx\n", static_cast<unsigned long>(code));
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

// The child: calls one probe with `count` bytes of 'A' and reports what it returned.
// Exit 0 only when the call came back.
int RunProbeInThisProcess(const char* probe, int count) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(EndWithTheException);
    HMODULE dll = LoadLibraryA(kProbeDll);
    if (dll == nullptr) {
        std::printf("cannot load %s\n", kProbeDll);
        return 2;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count), 'A');
    int result = 0;
    if (std::strcmp(probe, "probe_stack_write") == 0) {
        auto f = Resolve<StackWrite>(dll, probe);
        if (f == nullptr) {
            return 3;
        }
        result = f(bytes.data(), count);
    } else if (std::strcmp(probe, "probe_checked_copy") == 0) {
        auto f = Resolve<CheckedCopy>(dll, probe);
        if (f == nullptr) {
            return 3;
        }
        result = f(bytes.data(), bytes.size());
    } else if (std::strcmp(probe, "probe_guard_word") == 0) {
        auto f = Resolve<GuardWord>(dll, probe);
        if (f == nullptr) {
            return 3;
        }
        std::printf("guard word %08lx\n", static_cast<unsigned long>(f()));
    } else {
        std::printf("no probe %s\n", probe);
        return 4;
    }
    std::printf("returned %d\n", result);
    std::fflush(stdout);
    FreeLibrary(dll);
    return 0;
}

struct ChildRun {
    bool started = false;
    bool finished = false;
    DWORD exitCode = 0;
    std::string output;  // stdout and stderr together
};

// Starts this program again with --probe, in a console of its own, its stdout and stderr
// into a pipe, and waits for it, bounded.
ChildRun RunProbeInChild(const char* probe, int count) {
    ChildRun run;
    char self[MAX_PATH];
    if (GetModuleFileNameA(nullptr, self, sizeof self) == 0) {
        return run;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        return run;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    std::string command =
        std::string("\"") + self + "\" --probe " + probe + " " + std::to_string(count);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    run.started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                                 CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &process) != 0;
    CloseHandle(writeEnd);
    if (run.started) {
        run.finished = WaitForSingleObject(process.hProcess, kChildTimeoutMs) == WAIT_OBJECT_0;
        if (!run.finished) {
            TerminateProcess(process.hProcess, 1);
        }
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // Only what is there: a process the child started may still hold the write end.
        char buffer[512];
        DWORD waiting = 0;
        DWORD got = 0;
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0 &&
               ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            run.output.append(buffer, got);
        }
    }
    CloseHandle(readEnd);
    return run;
}

struct ProbeCase {
    const char* probe;
    int count;
    const char* ending;  // what the child's output must hold
    bool guarded;        // the guard ends the process
};

TEST(Guard, AWritePastAStackBufferEndsTheProcessThroughTheGuard) {
    const ProbeCase cases[] = {
        // Within the buffer: the calls return their sum, 16 x 'A'.
        {"probe_stack_write", 16, "returned 1040", false},
        {"probe_checked_copy", 16, "returned 1040", false},
        // Byte stores over the canary and the return address: the canary check at the
        // function's end stops it before the return.
        {"probe_stack_write", 64, "*** stack smashing detected ***", true},
        // A copy one byte too long: the checked memcpy refuses it before it writes.
        {"probe_checked_copy", 17, "*** buffer overflow detected ***", true},
        {"probe_checked_copy", 64, "*** buffer overflow detected ***", true},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(std::string(c.probe) + " with " + std::to_string(c.count) + " bytes");
        ChildRun run = RunProbeInChild(c.probe, c.count);
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.finished) << "the child did not end within " << kChildTimeoutMs << " ms";
        std::printf("%s %d: exit 0x%08lx\n%s", c.probe, c.count,
                    static_cast<unsigned long>(run.exitCode), run.output.c_str());
        EXPECT_NE(run.output.find(c.ending), std::string::npos) << "output: " << run.output;
        if (c.guarded) {
            EXPECT_EQ(run.exitCode, kIllegalInstruction) << std::hex << "exit 0x" << run.exitCode;
            EXPECT_EQ(run.output.find("returned"), std::string::npos) << "output: " << run.output;
        } else {
            EXPECT_EQ(run.exitCode, 0u);
        }
    }
}

TEST(Guard, EachProcessStartsWithItsOwnRandomGuardWord) {
    // What the guard's start-up falls back to when CryptGenRandom fails: a terminator
    // canary (NUL, NUL, LF, 0xFF), the same in every process.
    constexpr char kFallback[] = "guard word ff0a0000";
    std::string words[2];
    for (std::string& word : words) {
        ChildRun run = RunProbeInChild("probe_guard_word", 0);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0u) << run.output;
        word = run.output.substr(0, run.output.find_first_of("\r\n"));
        ASSERT_EQ(word.rfind("guard word ", 0), 0u) << run.output;
        EXPECT_NE(word, kFallback);
        EXPECT_NE(word, "guard word 00000000");
    }
    // Two equal random words: one chance in 2^32.
    EXPECT_NE(words[0], words[1]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--probe") == 0) {
        return RunProbeInThisProcess(argv[2], std::atoi(argv[3]));
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
