// Plays the mail client for a look at the plug-in: loads Larkspindle.dll from the
// program's folder, runs the host's course and shows, for each message of a folder,
// what the mail client shows without the plug-in and with it. With --verbose it also
// prints what the host sees of each call. Output: UTF-8 with LF line ends.
//   demo_host [--verbose] [FOLDER]      FOLDER: a Windows path (default: the samples)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/harness.h"
#include "tools/demo/translate_demo.h"

namespace {

void PrintResult(const char* call, ResultCode code) {
    std::printf("%s -> %d (%s)\n", call, static_cast<int>(code), ResultCodeName(code));
}

// "16x16" for an icon handle, or why there is none.
std::string DescribeIcon(void** slot) {
    if (slot == nullptr) {
        return "no slot";
    }
    const SIZE size = IconSize(static_cast<HICON>(*slot));
    if (size.cx == 0) {
        return "slot holds no icon";
    }
    return "icon " + std::to_string(size.cx) + "x" + std::to_string(size.cy);
}

bool ShowHandshake(const Plugin& p) {
    std::int16_t version = 0;
    const ResultCode code = p.version(&version);
    PrintResult("ems_plugin_version", code);
    std::printf("  host interface version %d\n", version);
    return code == Ok;
}

bool ShowInit(const Plugin& p, const std::string& configDirectory, PluginDescriptor& d) {
    std::printf("configuration directory %s\n", configDirectory.c_str());
    const ResultCode code = InitPlugin(p, configDirectory, &d);
    PrintResult("ems_plugin_init", code);
    std::printf("  description \"%s\", plug-in id %d\n", d.description ? d.description : "(none)",
                d.pluginId);
    std::printf("  translators %d, further facilities %d and %d\n", d.translatorCount,
                d.facilityCount3, d.facilityCount4);
    std::printf("  plug-in %s (slot %p)\n", DescribeIcon(d.iconSlot).c_str(),
                static_cast<void*>(d.iconSlot));
    return code == Ok;
}

bool ShowTranslator(const Plugin& p, std::int32_t id) {
    TranslatorDescriptor t{};
    t.size = sizeof t;
    t.id = id;
    const ResultCode code = p.translatorInfo(nullptr, &t);
    std::printf("translator %d: ", id);
    PrintResult("ems_translator_info", code);
    std::printf("  type %d, flags 0x%04X, description \"%s\"\n", t.type,
                static_cast<unsigned>(t.flags), t.description ? t.description : "(none)");
    std::printf("  %s (slot %p)\n", DescribeIcon(t.iconSlot).c_str(),
                static_cast<void*>(t.iconSlot));
    return code == Ok;
}

// What the plug-in answers when the host asks whether a translator runs now.
void ShowCanTranslate(const Plugin& p) {
    struct Ask {
        std::int32_t id;
        std::int32_t context;
        const char* what;
    } const asks[] = {
        {kIncomingTranslator, kContextIncoming, "a message being read"},
        {kIncomingTranslator, kContextOutgoing, "a message being sent"},
        {kOutgoingTranslator, kContextOutgoing, "a message being sent"},
        {kOutgoingTranslator, kContextIncoming, "a message being read"},
    };
    for (const Ask& a : asks) {
        TranslatorRef ref{sizeof ref, a.id};
        MessageFileRecord input{};
        input.size = sizeof input;
        input.contextFlags = a.context;
        const ResultCode code = p.canTranslate(nullptr, &ref, &input, nullptr);
        std::printf("ems_can_translate translator %d, context 0x%04X (%s) -> %d (%s)\n", a.id,
                    static_cast<unsigned>(a.context), a.what, static_cast<int>(code),
                    ResultCodeName(code));
    }
}

// The course without a word, for the plain report: true when every step succeeded.
bool StartQuietly(const Plugin& p, const std::string& configDirectory, PluginDescriptor& d) {
    std::int16_t version = 0;
    bool ok = p.version(&version) == Ok && InitPlugin(p, configDirectory, &d) == Ok;
    for (const std::int32_t id : {kIncomingTranslator, kOutgoingTranslator}) {
        TranslatorDescriptor t{};
        t.size = sizeof t;
        t.id = id;
        ok = p.translatorInfo(nullptr, &t) == Ok && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The report is UTF-8 with LF line ends: no CR LF from the text mode.
    _setmode(_fileno(stdout), _O_BINARY);
    bool verbose = false;
    std::string folder = LSP_SAMPLES_DIR;
    std::string sent;  // where the mail being sent goes, for a recipient's view
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "--sent") == 0 && i + 1 < argc) {
            sent = argv[++i];
        } else if (argv[i][0] == '-') {
            std::printf("usage: demo_host [--verbose] [--sent FOLDER] [FOLDER]\n");
            return 2;
        } else {
            folder = argv[i];
        }
    }

    Plugin p = LoadPlugin();
    if (p.dll == nullptr) {
        std::printf("Larkspindle.dll could not be loaded (error %lu)\n", GetLastError());
        return 1;
    }
    const std::string configDirectory = MakeConfigDirectory("demo");
    PluginDescriptor d{};
    d.size = sizeof d;
    bool ok = true;
    if (verbose) {
        char path[MAX_PATH] = "";
        GetModuleFileNameA(p.dll, path, MAX_PATH);
        std::printf("loaded %s\n\n", path);
        ok = ShowHandshake(p);
        std::printf("\n");
        ok = ShowInit(p, configDirectory, d) && ok;
        std::printf("\n");
        ok = ShowTranslator(p, kIncomingTranslator) && ok;
        ok = ShowTranslator(p, kOutgoingTranslator) && ok;
        std::printf("\n");
        ShowCanTranslate(p);
        std::printf("\n");
    } else {
        ok = StartQuietly(p, configDirectory, d);
        if (!ok) {
            std::printf(
                "Larkspindle.dll did not start in the test host (--verbose shows each"
                " call)\n");
        }
        std::printf(
            "%s in the test host, which plays the mail client; settings: the"
            " defaults.\n",
            d.description != nullptr ? d.description : "Larkspindle");
        std::printf(
            "For each message: its header lines as the mail client shows them without"
            " the plug-in\n(the raw bytes read as Windows-1251), then with Larkspindle,"
            " then the subject box.\n\n");
    }

    ok = RunTranslatorDemo(p, folder, verbose, sent) == 0 && ok;

    if (verbose) {
        std::printf("\n");
        PrintResult("ems_plugin_finish", p.finish(nullptr));
    } else {
        p.finish(nullptr);
    }
    UnloadPlugin(p);
    return ok ? 0 : 1;
}
