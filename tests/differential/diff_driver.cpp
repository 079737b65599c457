// Runs the incoming translator of Larkspindle.dll on message files, as the mail client
// does, and prints each result code on a line of its own. Used by run_differential.py.
#include <cstdio>

#include "tests/support/harness.h"

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr,
                     "usage: diff_driver <config folder> <input> <output> [<input> <output>...]\n");
        return 2;
    }
    Plugin p = LoadPlugin();
    if (p.dll == nullptr || p.translateFile == nullptr) {
        std::fprintf(stderr, "Larkspindle.dll did not load\n");
        return 2;
    }
    InitPlugin(p, argv[1]);
    for (int i = 2; i + 1 < argc; i += 2) {
        TranslatorRef ref{sizeof(TranslatorRef), kIncomingTranslator};
        ContentTypeRecord type{28, "1.0", "text", "plain", 0, 0, 0};
        MessageFileRecord input{20, kContextIncoming, &type, nullptr, argv[i]};
        MessageFileRecord output{20, 0, nullptr, nullptr, argv[i + 1]};
        StatusReport status{16, 0, nullptr, 0};
        const ResultCode r = p.translateFile(nullptr, &ref, &input, 0, &output, &status);
        std::printf("%d\n", static_cast<int>(r));
    }
    UnloadPlugin(p);
    return 0;
}
