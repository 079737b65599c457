/*
 * Runs the sample messages of a folder through a loaded plug-in and prints what came back.
 * RunTranslatorDemo takes the file names in sorted order, chooses the translator from each name,
 * and builds new host windows and a header record for each message. The box text is read before
 * the windows are destroyed, and printing comes after that. Translated text stays Windows-1251
 * until it is printed, when it is converted to UTF-8.
 */
#include "tests/host/translate_demo.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/host/translate_host.h"

namespace {

// For display only: the plug-in's text is Windows-1251.
std::string Utf8From1251(const std::string& text) {
    // MultiByteToWideChar fails on a length of zero, so empty text returns before the conversion.
    if (text.empty()) {
        return text;
    }
    const int n = static_cast<int>(text.size());
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    const int w = MultiByteToWideChar(1251, 0, text.data(), n, wide.data(), n);
    // The code page has one byte per character, so n wide units are enough above. Each becomes at
    // most three bytes of UTF-8, so four per unit is ample: 0xD0 becomes U+0420, two bytes, and
    // 0x88 the euro sign, three.
    std::string utf8(static_cast<std::size_t>(w) * 4, '\0');
    const int u = WideCharToMultiByte(CP_UTF8, 0, wide.data(), w, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(u));
    return utf8;
}

// What a result means for the output file, where the name alone does not say it.
const char* OutputMeaning(ResultCode r) {
    switch (r) {
        case Ok:
            return ": the output file is valid";
        case NotTranslated:
            return ": no header line changed, output not used";
        default:
            return "";
    }
}

std::vector<std::string> SampleNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.msg").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            names.emplace_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // The search order depends on the file system; sorting keeps the printout the same between
    // runs.
    std::sort(names.begin(), names.end());
    return names;
}

// The header block: everything before the empty line.
std::string HeaderBlock(const std::string& message) {
    const std::size_t end = message.find("\r\n\r\n");
    // Adding 2 keeps the last header line's CR LF and drops the empty line: in "To: a\r\n\r\nb"
    // the match is at 5, and the first 7 characters are returned.
    return end == std::string::npos ? message : message.substr(0, end + 2);
}

void PrintLines(const std::string& block) {
    std::size_t start = 0;
    while (start < block.size()) {
        std::size_t end = block.find("\r\n", start);
        if (end == std::string::npos) {
            // A last line without CR LF is printed too; start then passes the end and the loop
            // stops.
            end = block.size();
        }
        std::printf("    %s\n", Utf8From1251(block.substr(start, end - start)).c_str());
        start = end + 2;
    }
}

}  // namespace

int RunTranslatorDemo(const Plugin& plugin, const std::string& samplesFolder) {
    int unexpected = 0;
    const std::vector<std::string> names = SampleNames(samplesFolder);
    if (names.empty()) {
        std::printf("no sample messages in %s\n", samplesFolder.c_str());
        // Finding no samples counts as a failure, though no message ran.
        return 1;
    }
    for (const std::string& name : names) {
        const std::string message = ReadTextFile(samplesFolder + "\\" + name);
        const bool outgoing = name.find("outgoing") != std::string::npos;
        const std::int32_t translator = outgoing ? kOutgoingTranslator : kIncomingTranslator;

        // The host hands over the raw header block; the subject is taken from it.
        std::string raw = HeaderBlock(message);
        // The record points into raw, which must stay alive and unmodified until RunTranslator
        // returns.
        HeaderFields headers{28, nullptr, nullptr, nullptr, nullptr, nullptr, raw.c_str()};
        HostWindows windows = BuildHostWindows(0);
        const char* untouched = "(subject box unchanged)";
        // A known text in the box beforehand lets the printout tell an untouched box from a
        // written one.
        SetWindowTextA(windows.edit, untouched);
        const MessageFile in = WriteMessage(name.c_str(), message);
        const HostTranslation t = RunTranslator(plugin, translator, in, &headers);
        const std::string box = WindowText(windows.edit);
        DestroyHostWindows(windows);
        DeleteFileA(in.path.c_str());

        std::printf("== %s: translator %d (%s)\n", name.c_str(), translator,
                    outgoing ? "outgoing" : "incoming");
        std::printf("  result:      %d %s%s\n", static_cast<int>(t.result),
                    ResultCodeName(t.result), OutputMeaning(t.result));
        std::printf("  status:      %s\n", t.message != nullptr ? t.message : "(none)");
        if (!outgoing) {
            std::printf("  subject box: %s\n",
                        box == untouched ? untouched : Utf8From1251(box).c_str());
        }
        std::printf("  output header block:\n");
        PrintLines(HeaderBlock(t.output));
        std::printf("\n");
        const bool expected =
            outgoing ? t.result == Ok : (t.result == Ok || t.result == NotTranslated);
        unexpected += expected ? 0 : 1;
    }
    std::fflush(stdout);
    return unexpected;
}
