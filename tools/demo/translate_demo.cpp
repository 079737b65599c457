/*
 * Lists the message files of a folder, hands each one to the plug-in and prints what a reader
 * would see without and with it. The helpers work on Windows-1251 strings with CR LF line ends, so
 * a file goes through WithCrLf before it is cut into header block and body, and text becomes UTF-8
 * only on its way to the terminal. RunTranslatorDemo drives them for one message after another,
 * with host windows and a message file made anew each time. The result code decides whether the
 * plug-in's output or the original text is printed as the second view.
 */
#include "tools/demo/translate_demo.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/support/translate_host.h"

namespace {

// Windows-1251 text as the terminal shows it, in UTF-8. A control character other than
// TAB (C0, DEL, and the C1 range that an unassigned byte such as 0x98 lands in) becomes
// U+FFFD: the mail client shows a box there, and a terminal could take it as a command.
std::string Utf8From1251(const std::string& text) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text never reaches it.
    if (text.empty()) {
        return text;
    }
    const int n = static_cast<int>(text.size());
    // Windows-1251 is a single-byte code page: n bytes give at most n UTF-16 units.
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    const int w = MultiByteToWideChar(1251, 0, text.data(), n, wide.data(), n);
    wide.resize(static_cast<std::size_t>(w));
    for (wchar_t& c : wide) {
        if ((c < 0x20 && c != L'\t') || (c >= 0x7F && c < 0xA0)) {
            c = 0xFFFD;
        }
    }
    // One UTF-16 unit takes at most three bytes in UTF-8, so four per unit always suffice; the
    // resize below cuts the rest.
    std::string utf8(static_cast<std::size_t>(w) * 4, '\0');
    const int u = WideCharToMultiByte(CP_UTF8, 0, wide.data(), w, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(u));
    return utf8;
}

// Bare file names without the folder, in byte order. A folder that is absent or holds no match
// gives an empty list.
std::vector<std::string> MessageNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const char* pattern : {"\\*.msg", "\\*.eml"}) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            continue;
        }
        // FindFirstFileA has already filled in the first entry, so it is handled before the next
        // one is asked for.
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                names.emplace_back(found.cFileName);
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // The search promises no order, and the two patterns are listed one after the other; sorting
    // makes one repeatable sequence.
    std::sort(names.begin(), names.end());
    return names;
}

// The mail client keeps its message files with CR LF line ends; a file saved on Unix
// has bare line feeds.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a\nb" becomes "a\r\nb", while an existing "\r\n" stays as it is. The test for i == 0
        // keeps text[i - 1] inside the string.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out.push_back('\r');
        }
        out.push_back(text[i]);
    }
    return out;
}

// The header block: every line before the empty one, each with its CR LF.
std::string HeaderBlock(const std::string& message) {
    const std::size_t end = message.find("\r\n\r\n");
    // The + 2 keeps the last header line's own CR LF: in "A: b\r\n\r\nx" the match is at 4 and the
    // block is the first 6 bytes. Without an empty line the whole message counts as header.
    return end == std::string::npos ? message : message.substr(0, end + 2);
}

// The body's first lines that hold something, each with its CR LF: what a reader sees
// first when the message opens.
constexpr int kBodyLines = 12;

std::string FirstBodyLines(const std::string& message) {
    const std::size_t end = message.find("\r\n\r\n");
    std::string lines;
    int n = 0;
    // Without an empty line there is no body: the scan starts at the end and the result is empty.
    for (std::size_t at = end == std::string::npos ? message.size() : end + 4;
         at < message.size() && n < kBodyLines;) {
        std::size_t next = message.find("\r\n", at);
        next = next == std::string::npos ? message.size() : next;
        // Empty lines are dropped and do not count towards kBodyLines.
        if (next > at) {
            lines += message.substr(at, next - at) + "\r\n";
            ++n;
        }
        // After a last line without CR LF this lies beyond the end, and the loop condition stops
        // before it is used.
        at = next + 2;
    }
    return lines;
}

void PrintLines(const std::string& block) {
    std::size_t start = 0;
    while (start < block.size()) {
        std::size_t end = block.find("\r\n", start);
        if (end == std::string::npos) {
            end = block.size();
        }
        // Converted line by line, without the line end, because Utf8From1251 would turn CR and LF
        // into U+FFFD.
        std::printf("    %s\n", Utf8From1251(block.substr(start, end - start)).c_str());
        start = end + 2;
    }
}

// What the mail client shows after the call, in words: the plug-in's copy only on Ok.
const char* Outcome(ResultCode r, bool outgoing) {
    if (r == Ok) {
        return outgoing ? "the copy that is sent" : "the translated copy";
    }
    if (r == NotTranslated) {
        return "nothing to translate, the message as it is";
    }
    return "it failed, the message as it is";
}

// Each message raises exactly one of these counts, so together they add up to the number of names.
struct Tally {
    int translated = 0;
    int unchanged = 0;
    int stamped = 0;
    int failed = 0;
};

}  // namespace

int RunTranslatorDemo(const Plugin& plugin, const std::string& folder, bool verbose,
                      const std::string& sent) {
    const std::vector<std::string> names = MessageNames(folder);
    if (names.empty()) {
        std::printf("no messages (*.msg, *.eml) in %s\n", folder.c_str());
        return 1;
    }
    int unexpected = 0;
    Tally tally;
    for (const std::string& name : names) {
        const std::string message = WithCrLf(ReadTextFile(folder + "\\" + name));
        // The match is case-sensitive and may be anywhere in the name.
        const bool outgoing = name.find("outgoing") != std::string::npos;
        const std::int32_t translator = outgoing ? kOutgoingTranslator : kIncomingTranslator;

        // The host hands over the raw header block; the subject is taken from it.
        const std::string before = HeaderBlock(message);
        // Holds a bare pointer into `before`, which therefore has to stay unchanged and alive
        // during the call.
        HeaderFields headers{28, nullptr, nullptr, nullptr, nullptr, nullptr, before.c_str()};
        HostWindows windows = BuildHostWindows(0);
        const char* untouched = "(subject box untouched)";
        // A marker put in before the call: if the box still holds it afterwards, the subject was
        // left alone.
        SetWindowTextA(windows.edit, untouched);
        const MessageFile in = WriteMessage(name.c_str(), message);
        const HostTranslation t = RunTranslator(plugin, translator, in, &headers);
        if (outgoing && !sent.empty() && t.result == Ok) {
            WriteTextFile(sent + "\\" + name, message);
            WriteTextFile(sent + "\\" + name + ".sent", t.output);
        }
        // Read while the edit window still exists.
        const std::string box = WindowText(windows.edit);
        DestroyHostWindows(windows);
        DeleteFileA(in.path.c_str());

        std::printf("== %s: a message %s\n", name.c_str(), outgoing ? "being sent" : "you read");
        std::printf("  Without Larkspindle:\n");
        PrintLines(before);
        std::printf("  With Larkspindle (%s):\n", Outcome(t.result, outgoing));
        PrintLines(t.result == Ok ? HeaderBlock(t.output) : before);
        if (outgoing) {
            std::printf("  Subject box: not used for mail being sent\n");
        } else if (box == untouched) {
            std::printf("  Subject box: left as the mail client filled it\n");
        } else {
            std::printf("  Subject box: \"%s\"\n", Utf8From1251(box).c_str());
        }
        if (!outgoing) {
            const std::string body = FirstBodyLines(message);
            if (!body.empty()) {
                std::printf("  The body without Larkspindle:\n");
                PrintLines(body);
                std::printf("  The body with Larkspindle:\n");
                PrintLines(t.result == Ok ? FirstBodyLines(t.output) : body);
            }
        }
        if (t.result != Ok && t.result != NotTranslated) {
            std::printf("  Error: %s\n", t.message != nullptr ? t.message : "(no message)");
        }
        if (verbose) {
            std::printf(
                "  ems_translate_file, translator %d, context 0x%04X -> %d (%s),"
                " status %s\n",
                translator, outgoing ? kContextOutgoing : kContextIncoming,
                static_cast<int>(t.result), ResultCodeName(t.result),
                t.message != nullptr ? t.message : "(none)");
        }
        std::printf("\n");

        // NotTranslated is a normal answer for a message being read, but counts as failed for one
        // being sent.
        const bool expected =
            outgoing ? t.result == Ok : (t.result == Ok || t.result == NotTranslated);
        unexpected += expected ? 0 : 1;
        if (!expected) {
            ++tally.failed;
        } else if (outgoing) {
            ++tally.stamped;
        } else if (t.result == Ok) {
            ++tally.translated;
        } else {
            ++tally.unchanged;
        }
    }
    std::printf(
        "%zu messages: %d translated, %d with nothing to translate, %d sent with the"
        " stamp, %d failed\n",
        names.size(), tally.translated, tally.unchanged, tally.stamped, tally.failed);
    std::fflush(stdout);
    return unexpected;
}
