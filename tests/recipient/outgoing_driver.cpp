// Runs the outgoing translator on message files as the mail client does, and prints
// each result code on a line of its own. Used by check_recipient.py.
//
//   outgoing_driver CONFIG_DIR IN OUT [IN OUT...]
//
// CONFIG_DIR holds the settings file, Larkspindle.INI. The Windows build loads
// Larkspindle.dll and initialises it with that folder; the native build calls the
// engine and takes the options from the file's "Key=value" lines itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include "tests/support/harness.h"
#else
#include "host/exports.h"
#include "settings/options.h"
#endif

namespace {

#if !defined(_WIN32)
// Each "Key=value" line of the settings file sets the option of that key.
bool LoadSettingsFile(const std::string& dir) {
    std::FILE* f = std::fopen((dir + "/Larkspindle.INI").c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    ResetOptionsToDefaults();
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        const char* eq = std::strchr(line, '=');
        if (eq == nullptr) {
            continue;
        }
        for (OptionEntry& option : OptionTable) {
            const std::size_t n = std::strlen(option.key);
            if (static_cast<std::size_t>(eq - line) == n &&
                std::strncmp(line, option.key, n) == 0) {
                option.value = std::atoi(eq + 1);
            }
        }
    }
    std::fclose(f);
    return true;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: outgoing_driver CONFIG_DIR IN OUT [IN OUT...]\n");
        return 2;
    }
#if defined(_WIN32)
    Plugin p = LoadPlugin();
    if (p.dll == nullptr || p.translateFile == nullptr) {
        std::fprintf(stderr, "Larkspindle.dll did not load\n");
        return 2;
    }
    InitPlugin(p, argv[1]);
    const auto translate = p.translateFile;
#else
    if (!LoadSettingsFile(argv[1])) {
        std::fprintf(stderr, "no settings file in %s\n", argv[1]);
        return 2;
    }
    const auto translate = ems_translate_file;
#endif
    for (int i = 2; i + 1 < argc; i += 2) {
        TranslatorRef ref{sizeof(TranslatorRef), kOutgoingTranslator};
        ContentTypeRecord type{28, "1.0", "text", "plain", 0, 0, 0};
        MessageFileRecord input{20, kContextOutgoing, &type, nullptr, argv[i]};
        MessageFileRecord output{20, 0, nullptr, nullptr, argv[i + 1]};
        StatusReport status{16, 0, nullptr, 0};
        const ResultCode r = translate(nullptr, &ref, &input, 0, &output, &status);
        std::printf("%d\n", static_cast<int>(r));
    }
    std::fflush(stdout);
#if defined(_WIN32)
    UnloadPlugin(p);
#endif
    return 0;
}
