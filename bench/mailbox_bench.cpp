// The mailbox benchmark: each message of a mailbox (tools/make_mailbox.py) translated by
// one ems_translate_file call, as the mail client calls it when mail arrives, in rounds
// that alternate with copying the same files: the same opens, reads, writes and closes
// through the same 1 MiB blocks, no translation. The native build times the engine; the
// Windows build loads Larkspindle.dll from its own folder (run under Wine), builds the
// host's windows down to the subject box, and counts the window calls the DLL makes.
//
//   mailbox_bench [-r ROUNDS] [-l LABEL] [-b 0|1] MAILBOX OUTDIR
//     -b  CopyToSubjectWindow (default 1); MAILBOX holds index.txt and the messages,
//         OUTDIR gets each translated or copied file (removed after its call, untimed)
//
// Prints one row: the medians over the rounds of the translations' and the copies' wall
// time (the calls' own, added up), messages per second of each, the median of the
// rounds' own ratios, and the window calls per translation with the time they took.
#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/bench_support.h"
#include "host/exports.h"

#if !defined(_WIN32)
#include "settings/options.h"
#include "tests/support/code_paths.h"
#endif

namespace {

using TranslateFile = ResultCode(EMS_CALL*)(void*, TranslatorRef*, MessageFileRecord*, std::int32_t,
                                            MessageFileRecord*, StatusReport*);

// One message as the host hands it over: the file, its header block and its Subject.
struct Message {
    std::string path;
    std::string outputPath;
    std::string rawHeaders;
    std::string subject;
    bool hasSubject = false;
    HeaderFields headers{};
    std::size_t bytes = 0;
};

// The header block up to its empty line, and the Subject's value unfolded, as the host
// has them before it calls the plug-in.
bool ReadHostRecords(Message& m) {
    std::FILE* f = std::fopen(m.path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    std::string head;
    char block[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
        m.bytes += n;
        if (head.find("\r\n\r\n") == std::string::npos) {
            head.append(block, n);
        }
    }
    std::fclose(f);
    const std::size_t blank = head.find("\r\n\r\n");
    m.rawHeaders = head.substr(0, blank == std::string::npos ? head.size() : blank + 2);
    const std::size_t at = m.rawHeaders.find("\r\nSubject: ");
    if (at != std::string::npos) {
        std::size_t from = at + 11;
        for (;;) {
            const std::size_t end = m.rawHeaders.find("\r\n", from);
            m.subject += m.rawHeaders.substr(from, end - from);
            if (end + 2 >= m.rawHeaders.size() ||
                (m.rawHeaders[end + 2] != ' ' && m.rawHeaders[end + 2] != '\t')) {
                break;
            }
            from = end + 2;
        }
        m.hasSubject = true;
    }
    m.headers = {};
    m.headers.size = static_cast<std::int32_t>(sizeof(HeaderFields));
    m.headers.subject = m.hasSubject ? m.subject.c_str() : nullptr;
    m.headers.rawHeaders = m.rawHeaders.c_str();
    return true;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The copy's block, as large as the translators' own.
unsigned char copyBlock[1024 * 1024];

bool CopyFile(const Message& m) {
    std::FILE* in = std::fopen(m.path.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    std::FILE* out = std::fopen(m.outputPath.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    std::setvbuf(in, nullptr, _IONBF, 0);
    std::setvbuf(out, nullptr, _IONBF, 0);
    bool ok = true;
    for (std::size_t n; ok && (n = std::fread(copyBlock, 1, sizeof copyBlock, in)) > 0;) {
        ok = std::fwrite(copyBlock, 1, n, out) == n;
    }
    std::fclose(in);
    return std::fclose(out) == 0 && ok;
}

#if defined(_WIN32)
// The DLL's window calls, counted and timed on their way through its import table.
long windowCalls = 0;
double windowSeconds = 0;
enum WindowCall { kGetActiveWindow, kGetTopWindow, kFindWindowExA, kSendMessageA, kWindowCalls };
const char* const kWindowCallNames[kWindowCalls] = {"GetActiveWindow", "GetTopWindow",
                                                    "FindWindowExA", "SendMessageA"};
long callsOf[kWindowCalls];
double secondsOf[kWindowCalls];

template <typename Call>
auto Counted(WindowCall which, Call call) {
    const double t0 = Now();
    const auto answer = call();
    const double s = Now() - t0;
    ++windowCalls;
    windowSeconds += s;
    ++callsOf[which];
    secondsOf[which] += s;
    return answer;
}

HWND WINAPI CountedGetActiveWindow() {
    return Counted(kGetActiveWindow, [] { return GetActiveWindow(); });
}
HWND WINAPI CountedGetTopWindow(HWND w) {
    return Counted(kGetTopWindow, [w] { return GetTopWindow(w); });
}
HWND WINAPI CountedFindWindowExA(HWND parent, HWND after, LPCSTR cls, LPCSTR title) {
    return Counted(kFindWindowExA, [=] { return FindWindowExA(parent, after, cls, title); });
}
LRESULT WINAPI CountedSendMessageA(HWND w, UINT message, WPARAM wp, LPARAM lp) {
    return Counted(kSendMessageA, [=] { return SendMessageA(w, message, wp, lp); });
}

// Each kind of window call: how many a translation made, and their time.
void PrintWindowCalls(const std::string& label, double translations) {
    std::printf("window %-25s", label.c_str());
    for (int i = 0; i < kWindowCalls; ++i) {
        std::printf(" %s=%.2f/%.1fus", kWindowCallNames[i],
                    static_cast<double>(callsOf[i]) / translations,
                    secondsOf[i] * 1e6 / translations);
    }
    std::printf("\n");
}

// Points the DLL's import slots of the four window calls at the counting ones.
int CountWindowCalls(HMODULE dll) {
    const auto* base = reinterpret_cast<unsigned char*>(dll);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const struct {
        const char* name;
        void* counted;
    } calls[] = {{"GetActiveWindow", reinterpret_cast<void*>(CountedGetActiveWindow)},
                 {"GetTopWindow", reinterpret_cast<void*>(CountedGetTopWindow)},
                 {"FindWindowExA", reinterpret_cast<void*>(CountedFindWindowExA)},
                 {"SendMessageA", reinterpret_cast<void*>(CountedSendMessageA)}};
    int hooked = 0;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         d->Name != 0; ++d) {
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            base + (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
        auto* slots =
            reinterpret_cast<IMAGE_THUNK_DATA*>(const_cast<unsigned char*>(base) + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if ((names->u1.Ordinal & IMAGE_ORDINAL_FLAG) != 0) {
                continue;
            }
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (const auto& c : calls) {
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), c.name) == 0) {
                    DWORD old = 0;
                    VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                                   &old);
                    slots->u1.Function = reinterpret_cast<DWORD_PTR>(c.counted);
                    VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
                    ++hooked;
                }
            }
        }
    }
    return hooked;
}

// The host's window path down to the subject box, the frame active.
void BuildHostWindows() {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "LarkspindleBenchHost";
    RegisterClassA(&wc);
    HWND frame = CreateWindowExA(0, wc.lpszClassName, "Eudora", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                 nullptr, nullptr, instance, nullptr);
    CLIENTCREATESTRUCT ccs{nullptr, 1};
    HWND client = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400,
                                  frame, nullptr, instance, &ccs);
    HWND parent = client;
    for (const char* title : {"Message", "Format", "Read Message"}) {
        parent = CreateWindowExA(0, wc.lpszClassName, title, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200,
                                 parent, nullptr, instance, nullptr);
    }
    CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 20, parent, nullptr, instance,
                    nullptr);
    ShowWindow(frame, SW_SHOW);
    SetForegroundWindow(frame);
}

TranslateFile StartPlugin(int subjectBox, const std::string& outdir) {
    HMODULE dll = LoadLibraryA("Larkspindle.dll");
    if (dll == nullptr) {
        return nullptr;
    }
    const auto proc = [dll](const char* name, auto* f) {
        FARPROC found = GetProcAddress(dll, name);
        static_assert(sizeof found == sizeof *f);
        std::memcpy(f, &found, sizeof *f);
    };
    // The options from the settings file, as the mail client starts the plug-in.
    const std::string ini = outdir + "\\Larkspindle.INI";
    std::FILE* f = std::fopen(ini.c_str(), "wb");
    if (f == nullptr) {
        return nullptr;
    }
    std::fprintf(f, "[Options]\r\nCopyToSubjectWindow=%d\r\n", subjectBox);
    std::fclose(f);
    ResultCode(EMS_CALL * init)(void*, std::int32_t, HostConfig*, PluginDescriptor*) = nullptr;
    proc("ems_plugin_init", &init);
    HostConfig config{static_cast<std::int32_t>(sizeof config), 0, outdir.c_str()};
    PluginDescriptor descriptor{};
    if (init == nullptr || init(nullptr, 0, &config, &descriptor) != Ok) {
        return nullptr;
    }
    if (CountWindowCalls(dll) != 4) {
        std::fprintf(stderr, "mailbox_bench: the DLL's window calls were not all found\n");
        return nullptr;
    }
    TranslateFile translate = nullptr;
    proc("ems_translate_file", &translate);
    return translate;
}

const char* CodePath() {
    return "dll";  // the DLL's own choice
}
#else
long windowCalls = 0;  // the native build has no windows
double windowSeconds = 0;

TranslateFile StartPlugin(int subjectBox, const std::string&) {
    ResetOptionsToDefaults();
    OptionTable[kCopyToSubjectWindow].value = subjectBox;
    UsePathToTime();
    return ems_translate_file;
}

const char* CodePath() {
    return cpu_paths::NameOf(cpu_paths::current);
}
#endif

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    int subjectBox = 1;
    std::string label = "native";
    int first = 1;
    for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
        if (std::strcmp(argv[first], "-r") == 0) {
            rounds = std::atoi(argv[first + 1]);
        } else if (std::strcmp(argv[first], "-b") == 0) {
            subjectBox = std::atoi(argv[first + 1]);
        } else if (std::strcmp(argv[first], "-l") == 0) {
            label = argv[first + 1];
        }
    }
    if (argc - first != 2 || rounds < 1) {
        std::fprintf(stderr,
                     "usage: mailbox_bench [-r ROUNDS] [-l LABEL] [-b 0|1] MAILBOX OUTDIR\n");
        return 2;
    }
    const std::string mailbox = argv[first];
    const std::string outdir = argv[first + 1];
#if defined(_WIN32)
    const char separator = '\\';
    BuildHostWindows();
#else
    const char separator = '/';
#endif
    const TranslateFile translate = StartPlugin(subjectBox, outdir);
    if (translate == nullptr) {
        std::fprintf(stderr, "mailbox_bench: cannot start the plug-in\n");
        return 1;
    }
    std::vector<Message> messages;
    const std::string index = bench::ReadFile((mailbox + separator + "index.txt").c_str());
    for (std::size_t at = 0; at < index.size();) {
        std::size_t end = index.find('\n', at);
        end = end == std::string::npos ? index.size() : end;
        const std::string name = index.substr(at, end - at);
        at = end + 1;
        if (name.empty()) {
            continue;
        }
        Message m;
        m.path = mailbox + separator + name;
        m.outputPath = outdir + separator + name + ".out";
        if (!ReadHostRecords(m)) {
            std::fprintf(stderr, "mailbox_bench: cannot read %s\n", m.path.c_str());
            return 1;
        }
        messages.push_back(std::move(m));
    }
    if (messages.empty()) {
        std::fprintf(stderr, "mailbox_bench: no messages in %s\n", mailbox.c_str());
        return 1;
    }
    std::size_t bytes = 0;
    for (Message& m : messages) {
        bytes += m.bytes;
        m.headers.rawHeaders = m.rawHeaders.c_str();
        m.headers.subject = m.hasSubject ? m.subject.c_str() : nullptr;
    }

    // One pass over the mailbox: seconds, or a negative value after a failure. Only the
    // calls are timed; each output is removed after its call, untimed, as the mail client
    // removes its translated copy once it has read it (a folder that filled up with
    // thousands of outputs would slow every file creation under Wine, which looks for a
    // name that differs only in case among all the folder's names).
    const auto translateAll = [&]() -> double {
        double total = 0;
        for (Message& m : messages) {
            TranslatorRef ref{static_cast<std::int32_t>(sizeof(TranslatorRef)),
                              kIncomingTranslator};
            ContentTypeRecord type{28, "1.0", "multipart", "alternative", 0, 0, 0};
            MessageFileRecord input{static_cast<std::int32_t>(sizeof(MessageFileRecord)),
                                    kContextIncoming, &type, &m.headers, m.path.c_str()};
            MessageFileRecord output{static_cast<std::int32_t>(sizeof(MessageFileRecord)),
                                     kContextIncoming, nullptr, nullptr, m.outputPath.c_str()};
            StatusReport status{static_cast<std::int32_t>(sizeof(StatusReport)), 0, nullptr, 0};
            const double t0 = Now();
            const ResultCode r = translate(nullptr, &ref, &input, 0, &output, &status);
            total += Now() - t0;
            std::remove(m.outputPath.c_str());
            if (r != Ok && r != NotTranslated) {
                std::fprintf(stderr, "mailbox_bench: %s: result %d\n", m.path.c_str(),
                             static_cast<int>(r));
                return -1;
            }
        }
        return total;
    };
    const auto copyAll = [&]() -> double {
        double total = 0;
        for (const Message& m : messages) {
            const double t0 = Now();
            const bool copied = CopyFile(m);
            total += Now() - t0;
            std::remove(m.outputPath.c_str());
            if (!copied) {
                std::fprintf(stderr, "mailbox_bench: cannot copy %s\n", m.path.c_str());
                return -1;
            }
        }
        return total;
    };

    std::vector<double> translations;
    std::vector<double> copies;
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
        double t = 0;
        double c = 0;
        if (r % 2 == 0) {
            t = translateAll();
            c = copyAll();
        } else {
            c = copyAll();
            t = translateAll();
        }
        if (t < 0 || c < 0) {
            return 1;
        }
        translations.push_back(t);
        copies.push_back(c);
        ratios.push_back(t / c);
    }
    const double n = static_cast<double>(messages.size());
    const double t = Median(translations);
    const double c = Median(copies);
    std::printf(
        "mailbox %-24s messages=%zu bytes=%zu box=%d translate=%.4fs copy=%.4fs per_s=%.0f "
        "copy_per_s=%.0f ratio=%.3f best_ratio=%.3f window_calls=%.2f window_us=%.1f "
        "rounds=%d path=%s\n",
        label.c_str(), messages.size(), bytes, subjectBox, t, c, n / t, n / c, Median(ratios),
        *std::min_element(ratios.begin(), ratios.end()),
        static_cast<double>(windowCalls) / (n * rounds), windowSeconds * 1e6 / (n * rounds), rounds,
        CodePath());
#if defined(_WIN32)
    if (subjectBox != 0) {
        PrintWindowCalls(label, n * rounds);
    }
#endif
    return 0;
}
