// Times the translation of message files through ems_translate_file (the incoming
// translator, or with -t outgoing the outgoing one): in the native build against the
// engine, in the Windows build against Larkspindle.dll loaded from the program's folder
// (run under Wine). Prints one row per file, best of RUNS, in the peers' row format,
// with the first run's time (the one a whole process pays); each output goes to FILE.out.
//   bench_translate [-n RUNS] [-l LABEL] [-t incoming|outgoing] FILE...
#if defined(_WIN32)
#include <windows.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/bench_support.h"
#include "host/exports.h"

#if defined(LSP_COUNT_ALLOCATIONS)
#include "bench/alloc_count.h"
#endif
#if !defined(_WIN32)
#include "tests/support/code_paths.h"
#endif

namespace {

using TranslateFile = ResultCode(EMS_CALL*)(void*, TranslatorRef*, MessageFileRecord*, std::int32_t,
                                            MessageFileRecord*, StatusReport*);

TranslateFile LoadTranslateFile() {
#if defined(_WIN32)
    HMODULE dll = LoadLibraryA("Larkspindle.dll");
    if (dll == nullptr) {
        return nullptr;
    }
    FARPROC found = GetProcAddress(dll, "ems_translate_file");
    TranslateFile f = nullptr;
    static_assert(sizeof found == sizeof f);
    std::memcpy(&f, &found, sizeof f);
    return f;
#else
    UsePathToTime();  // the DLL makes its own choice
    return ems_translate_file;
#endif
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::string label = "incoming";
    std::int32_t translator = kIncomingTranslator;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; first += 2) {
        if (first + 1 >= argc) {
            break;
        }
        if (std::strcmp(argv[first], "-n") == 0) {
            runs = std::atoi(argv[first + 1]);
        } else if (std::strcmp(argv[first], "-l") == 0) {
            label = argv[first + 1];
        } else if (std::strcmp(argv[first], "-t") == 0) {
            translator = std::strcmp(argv[first + 1], "outgoing") == 0 ? kOutgoingTranslator
                                                                       : kIncomingTranslator;
        }
    }
    if (first >= argc || runs < 1) {
        std::fprintf(
            stderr, "usage: bench_translate [-n RUNS] [-l LABEL] [-t incoming|outgoing] FILE...\n");
        return 2;
    }
    const TranslateFile translate = LoadTranslateFile();
    if (translate == nullptr) {
        std::fprintf(stderr, "bench_translate: cannot load ems_translate_file\n");
        return 1;
    }
    for (int i = first; i < argc; ++i) {
        bench::Translation t;
        const std::string in = argv[i];
        if (!bench::PrepareTranslation(t, in, in + ".out", translator)) {
            std::fprintf(stderr, "bench_translate: cannot read %s\n", argv[i]);
            return 1;
        }
        double best = 1e30;
        double firstRun = 0;
        std::size_t allocations = 0;
        for (int r = 0; r < runs; ++r) {
            // Each run writes a new file, as the host's translation does: overwriting
            // the last run's output would add the cost of truncating it.
            std::remove(t.outputPath.c_str());
#if defined(LSP_COUNT_ALLOCATIONS)
            const std::size_t before = AllocationCount();
#endif
            const auto t0 = std::chrono::steady_clock::now();
            const ResultCode result =
                translate(nullptr, &t.translator, &t.input, 0, &t.output, &t.status);
            const double s = Seconds(std::chrono::steady_clock::now() - t0);
#if defined(LSP_COUNT_ALLOCATIONS)
            allocations = AllocationCount() - before;
#endif
            if (result != Ok) {
                std::fprintf(stderr, "bench_translate: %s: result %d\n", argv[i],
                             static_cast<int>(result));
                return 1;
            }
            best = s < best ? s : best;
            firstRun = r == 0 ? s : firstRun;
        }
        const char* base = std::strrchr(argv[i], '/');
        const char* back = std::strrchr(argv[i], '\\');
        base = back > base ? back : base;
        const std::string name = label + " " + (base != nullptr ? base + 1 : argv[i]);
#if defined(LSP_COUNT_ALLOCATIONS)
        const std::string counted = std::to_string(allocations);
#else
        const std::string counted = "-";  // not counted in this build
        (void)allocations;
#endif
        std::printf("%-34s bytes=%zu best=%.4fs  %9.1f MB/s allocations=%s first=%.4fs\n",
                    name.c_str(), t.inputBytes, best,
                    static_cast<double>(t.inputBytes) / best / 1e6, counted.c_str(), firstRun);
    }
    return 0;
}
