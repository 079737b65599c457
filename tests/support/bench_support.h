// What the benchmark programs and the corpus test share: reading files, the corpus lines as
// the header pass hands them to the scanner, the encoded words in them, and the records of an
// incoming or outgoing translation of a message file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/records.h"

namespace bench {

// The whole file, or an empty string when it cannot be read.
inline std::string ReadFile(const char* path) {
    std::string text;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return text;
    }
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) {
        text.append(block, n);
    }
    std::fclose(f);
    return text;
}

// Every line of an LF-separated corpus with its line feed and a terminator, as the
// header pass reads a header line: `text` holds them one after another.
struct Lines {
    std::string text;
    std::vector<std::size_t> start;   // offset of each line in text
    std::vector<std::size_t> length;  // each line's length, its line feed included
    std::size_t bytes = 0;            // corpus bytes, line feeds included
    std::size_t longest = 0;          // longest line, its line feed included
};

inline Lines SplitLines(const std::string& corpus) {
    Lines lines;
    lines.text.reserve(corpus.size() + corpus.size() / 32);
    std::size_t from = 0;
    while (from < corpus.size()) {
        std::size_t lf = corpus.find('\n', from);
        lf = lf == std::string::npos ? corpus.size() : lf + 1;
        lines.start.push_back(lines.text.size());
        lines.length.push_back(lf - from);
        lines.text.append(corpus, from, lf - from);
        lines.text.push_back('\0');
        lines.longest = lf - from > lines.longest ? lf - from : lines.longest;
        from = lf;
    }
    lines.bytes = corpus.size();
    return lines;
}

// FNV-1a, 64 bits: enough to notice any change of an output.
inline std::uint64_t Fnv1a(std::uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h = (h ^ p[i]) * 0x100000001B3ULL;
    }
    return h;
}
inline constexpr std::uint64_t kFnvStart = 0xCBF29CE484222325ULL;

// The value recorded under `key` in a file of "key hex" lines, or 0.
inline std::uint64_t RecordedHash(const char* path, const char* key) {
    const std::string text = ReadFile(path);
    const std::string wanted = std::string(key) + ' ';
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        if (text.compare(at, wanted.size(), wanted) == 0) {
            return std::strtoull(text.c_str() + at + wanted.size(), nullptr, 16);
        }
        at = end + 1;
    }
    return 0;
}

// The records of one ems_translate_file call on a message file, as the host fills
// them. The raw header text is the message's first lines (up to 4 KB), which hold
// its Subject: the host hands the plug-in headers it has already read.
struct Translation {
    TranslatorRef translator{};
    ContentTypeRecord type{};
    HeaderFields headers{};
    MessageFileRecord input{};
    MessageFileRecord output{};
    StatusReport status{};
    std::string rawHeaders;
    std::string inputPath;
    std::string outputPath;
    std::size_t inputBytes = 0;
};

// Fills `t` for translator 1 (incoming) or 2 (outgoing); false when the input
// cannot be read.
inline bool PrepareTranslation(Translation& t, const std::string& in, const std::string& out,
                               std::int32_t translator) {
    t.inputPath = in;
    t.outputPath = out;
    std::FILE* f = std::fopen(in.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char head[4096];
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fseek(f, 0, SEEK_END);
    t.inputBytes = static_cast<std::size_t>(std::ftell(f));
    std::fclose(f);
    t.rawHeaders.assign(head, n);
    const std::size_t blank = t.rawHeaders.find("\r\n\r\n");
    const std::size_t last = t.rawHeaders.rfind("\r\n");
    t.rawHeaders.resize(blank != std::string::npos  ? blank + 2
                        : last != std::string::npos ? last + 2
                                                    : 0);
    t.translator = {static_cast<std::int32_t>(sizeof(TranslatorRef)), translator};
    t.type = {28, "1.0", "text", "plain", 0, 0, 0};
    t.headers = {};
    t.headers.size = static_cast<std::int32_t>(sizeof(HeaderFields));
    t.headers.rawHeaders = t.rawHeaders.c_str();
    const std::int32_t context =
        translator == kIncomingTranslator ? kContextIncoming : kContextOutgoing;
    t.input = {static_cast<std::int32_t>(sizeof(MessageFileRecord)), context, &t.type, &t.headers,
               t.inputPath.c_str()};
    t.output = {static_cast<std::int32_t>(sizeof(MessageFileRecord)), context, nullptr, nullptr,
                t.outputPath.c_str()};
    t.status = {static_cast<std::int32_t>(sizeof(StatusReport)), 0, nullptr, 0};
    return true;
}

// A row of a phrase file's head: its name (underscores read as blanks) and its kind.
struct PhraseRowLine {
    std::string name;
    std::string kind;
};

// Reads the head of a phrase file of tools/`generator`: the line `magic`, then one
// "row NAME KIND" line per row up to an empty line. Returns where the records begin, or
// std::string::npos, having said why, when the head is none.
inline std::size_t ReadPhraseHead(const std::string& data, const char* path, const char* magic,
                                  const char* generator, std::vector<PhraseRowLine>* rows) {
    std::size_t at = data.find('\n');
    if (at == std::string::npos || data.compare(0, at, magic) != 0) {
        std::fprintf(stderr, "%s: not a phrase file of tools/%s\n", path, generator);
        return std::string::npos;
    }
    for (++at; at < data.size() && data[at] != '\n';) {
        const std::size_t end = data.find('\n', at);
        char name[64] = {};
        char kind[16] = {};
        if (end == std::string::npos ||
            std::sscanf(data.substr(at, end - at).c_str(), "row %63s %15s", name, kind) != 2) {
            std::fprintf(stderr, "%s: bad row line\n", path);
            return std::string::npos;
        }
        std::string shown = name;
        std::replace(shown.begin(), shown.end(), '_', ' ');
        rows->push_back({shown, kind});
        at = end + 1;
    }
    return at + 1;
}

}  // namespace bench
