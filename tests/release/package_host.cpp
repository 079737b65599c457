// Plays the mail client against the Larkspindle.dll of an unpacked release package: runs
// in that folder, loads the DLL by its name as the host does, initialises it with a
// configuration directory and runs the incoming translator on one message file.
//
// Usage: package_host <configuration directory> <input message> <output message>
// Exit code: 0 when the translation succeeded; otherwise the step that failed.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/harness.h"

namespace {

int Fail(int code, const char* what, long value = 0) {
    std::fprintf(stderr, "package_host: %s (%ld)\n", what, value);
    return code;
}

// The header block as the host hands it over: the lines before the empty one, CR LF kept.
std::string RawHeaders(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string::size_type end = text.find("\r\n\r\n");
    return end == std::string::npos ? text : text.substr(0, end + 2);
}

int Run(Plugin& p, char** argv) {
    // The DLL must be the package's, not one found elsewhere on the search path.
    char loaded[MAX_PATH] = {};
    char folder[MAX_PATH] = {};
    GetModuleFileNameA(p.dll, loaded, MAX_PATH);
    GetCurrentDirectoryA(MAX_PATH, folder);
    std::string expected = std::string(folder) + "\\Larkspindle.dll";
    if (lstrcmpiA(loaded, expected.c_str()) != 0) {
        std::fprintf(stderr, "package_host: loaded %s, not %s\n", loaded, expected.c_str());
        return 3;
    }

    if (p.version == nullptr || p.init == nullptr || p.canTranslate == nullptr ||
        p.translateFile == nullptr || p.finish == nullptr) {
        return Fail(4, "an export is missing");
    }
    std::int16_t version = 0;
    if (ResultCode r = p.version(&version); r != Ok || version != 4) {
        return Fail(5, "ems_plugin_version", r);
    }
    HostConfig config{sizeof(HostConfig), 0, argv[1]};
    PluginDescriptor descriptor{};
    descriptor.size = sizeof(PluginDescriptor);
    if (ResultCode r = p.init(nullptr, 0, &config, &descriptor); r != Ok) {
        return Fail(6, "ems_plugin_init", r);
    }

    std::string raw = RawHeaders(argv[2]);
    char mime[] = "1.0";
    char type[] = "text";
    char subtype[] = "plain";
    ContentTypeRecord contentType{sizeof(ContentTypeRecord), mime, type, subtype, 0, 0, 0};
    HeaderFields headers{};
    headers.size = sizeof(HeaderFields);
    headers.rawHeaders = raw.c_str();  // no parsed Subject: the plug-in finds it itself
    MessageFileRecord input{sizeof(MessageFileRecord), kContextIncoming, &contentType, &headers,
                            argv[2]};
    MessageFileRecord output{sizeof(MessageFileRecord), kContextIncoming, nullptr, nullptr,
                             argv[3]};
    TranslatorRef translator{sizeof(TranslatorRef), kIncomingTranslator};
    StatusReport status{};
    status.size = sizeof(StatusReport);

    if (ResultCode r = p.canTranslate(nullptr, &translator, &input, &status); r != TranslateNow) {
        return Fail(7, "ems_can_translate", r);
    }
    if (ResultCode r = p.translateFile(nullptr, &translator, &input, 0, &output, &status);
        r != Ok) {
        return Fail(8, "ems_translate_file", r);
    }
    if (output.contentType == nullptr || output.contentType->subtype == nullptr ||
        lstrcmpA(output.contentType->subtype, subtype) != 0) {
        return Fail(9, "the output content type is not the input's");
    }
    p.finish(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return Fail(2, "usage: package_host CONFIG-DIR INPUT OUTPUT", argc);
    }
    Plugin p = LoadPlugin();
    if (p.dll == nullptr) {
        return Fail(1, "Larkspindle.dll did not load", static_cast<long>(GetLastError()));
    }
    int result = Run(p, argv);
    UnloadPlugin(p);
    return result;
}
