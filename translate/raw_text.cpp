// The charset of the message's raw 8-bit header text, from all of that text at once:
// the host's raw header block, or the input file's header lines when the host gave none.
#include <cstdio>
#include <cstring>

#include "decode/raw_charset.h"
#include "translate/translators.h"

namespace {

// The header lines of the file at `path` up to the empty line, each added whole (a line
// longer than the buffer in pieces).
void AddHeaderLines(RawTextStats& stats, const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return;  // the header pass reports the file itself
    }
    static char buffer[16 * 1024];
    std::size_t held = 0;
    for (;;) {
        const std::size_t n = std::fread(buffer + held, 1, sizeof buffer - held, file);
        held += n;
        const char* line = buffer;
        const char* const end = buffer + held;
        for (const char* lf = static_cast<const char*>(std::memchr(line, '\n', held));
             lf != nullptr; lf = static_cast<const char*>(
                                std::memchr(line, '\n', static_cast<std::size_t>(end - line)))) {
            const auto length = static_cast<std::size_t>(lf + 1 - line);
            if (length == 1 || (length == 2 && line[0] == '\r')) {
                std::fclose(file);
                return;  // the empty line ends the header block
            }
            AddRawText(stats, reinterpret_cast<const unsigned char*>(line), length);
            line = lf + 1;
        }
        held = static_cast<std::size_t>(end - line);
        if (n == 0 || held == sizeof buffer) {
            // The end of the file, or a line longer than the buffer: what is held counts.
            AddRawText(stats, reinterpret_cast<const unsigned char*>(line), held);
            if (n == 0) {
                break;
            }
            held = 0;
            continue;
        }
        std::memmove(buffer, line, held);
    }
    std::fclose(file);
}

}  // namespace

void ResolveRawCharset(HeaderDecoder& decoder, const char* inputPath, const char* subject) {
    if (decoder.raw.looked) {
        return;
    }
    RawTextStats stats{};
    if (subject != nullptr) {
        AddRawText(stats, reinterpret_cast<const unsigned char*>(subject), std::strlen(subject));
    }
    if (decoder.rawHeaders != nullptr) {
        AddRawText(stats, reinterpret_cast<const unsigned char*>(decoder.rawHeaders),
                   std::strlen(decoder.rawHeaders));
    } else if (inputPath != nullptr) {
        AddHeaderLines(stats, inputPath);
    }
    SetRawCharset(decoder, stats);
}
