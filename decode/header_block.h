// Reading a header block: where it ends, where a field starts and how far it runs. A
// field starts at a line start (the text's start, or after a line feed) and runs over
// the continuation lines after it, lines that start with a space or a TAB. The declared
// charset, the subject, the raw text's statistics and the header pass's folds all read
// the block through here; where one of them reads differently on purpose, the
// difference is a function of its own below, with the reason.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "decode/ascii.h"
#include "decode/byte_runs.h"

// A line that starts with a blank continues the field before it (RFC 5322, 2.2.3).
constexpr bool StartsContinuation(const char* line) {
    return IsAsciiBlank(*line);
}

struct HeaderName {
    const char* at;  // the first field whose line starts with the name, or null
    bool elsewhere;  // the name occurs somewhere, at a line start or not
};

enum class NameCase : bool { Exact, Ignored };

// Whether the line at `line` (before `end`) starts with the n characters of `name`.
inline bool LineStartsWith(const char* line, const char* end, const char* name, std::size_t n,
                           NameCase nameCase) {
    if (end - line < static_cast<std::ptrdiff_t>(n)) {
        return false;
    }
    return nameCase == NameCase::Ignored ? EqualIgnoringAsciiCase(line, name, n)
                                         : std::memcmp(line, name, n) == 0;
}

// The field whose line starts with the `n` characters of `name` in the NUL-terminated
// `text`: occurrences inside a line (such as "X-Subject:" for "Subject:") are passed over.
inline HeaderName FindField(const char* text, const char* name, std::size_t n, NameCase nameCase) {
    const char* const end = text + std::strlen(text);
    // The line starts alone, each found by the search for the line feed before it; the
    // name elsewhere is looked for only when no line starts with it.
    for (const char* line = text; line < end;) {
        if (LineStartsWith(line, end, name, n, nameCase)) {
            return {line, true};
        }
        const char* const lf = byte_runs::FindByte(line, end, '\n');
        if (lf == end) {
            break;
        }
        line = lf + 1;
    }
    const char* const elsewhere = nameCase == NameCase::Ignored
                                      ? FindIgnoringAsciiCase(text, end, name, n)
                                      : std::strstr(text, name);
    return {nullptr, elsewhere != nullptr};
}

// Where the physical line at `line` ends: at its CR or LF, or at the text's end.
inline const char* LineEnd(const char* line) {
    return line + std::strcspn(line, "\r\n");
}

// Just past the line end at `end` (CR LF, or a lone LF or CR), or `end` at the text's end.
inline const char* AfterLineEnd(const char* end) {
    if (*end == '\r' && end[1] == '\n') {
        return end + 2;
    }
    return *end == '\0' ? end : end + 1;
}

// Where the field whose first line starts at `line` ends: the line end before the next
// line that does not continue it.
inline const char* FieldEnd(const char* line) {
    const char* end = LineEnd(line);
    for (const char* next = AfterLineEnd(end); StartsContinuation(next); next = AfterLineEnd(end)) {
        end = LineEnd(next);
    }
    return end;
}

// The subject's value, from `value` on, runs on over every following line that does
// not start with an ASCII letter (a hyphen, a digit or a byte of 0x80 and above too),
// not only over continuation lines: a mailer that broke a long subject without
// indenting the rest still has it read whole. The value ends at the line feed before
// a letter, or at the text's end (less a last line end).
inline const char* SubjectValueEnd(const char* value) {
    const char* p = value;
    for (;;) {
        const char* lf = std::strchr(p, '\n');
        if (lf == nullptr) {
            return p + std::strlen(p);
        }
        if (lf[1] == '\0') {
            return (lf > value && lf[-1] == '\r') ? lf - 1 : lf;
        }
        if (IsAsciiLetter(lf[1])) {
            return lf;
        }
        p = lf + 1;
    }
}

// The header pass joins a continuation line to the line before it (CombineMultiLines)
// after its blanks and also after the HTML forms of a fold that some mail gateways
// wrote, "<BR>&nbsp;" and "&nbsp;", in any mix and ASCII case: the position after
// them. After every match the search starts again with the first prefix.
inline const char* SkipContinuationPrefixes(const char* line) {
    struct Prefix {
        const char* text;
        std::size_t length;
    };
    static constexpr Prefix kPrefixes[] = {{"<BR>&nbsp;", 10}, {"&nbsp;", 6}, {" ", 1}, {"\t", 1}};
    const char* p = line;
    for (;;) {
        // The text is NUL-terminated: a shorter text differs at its terminator.
        const auto* match =
            std::find_if(std::begin(kPrefixes), std::end(kPrefixes), [p](const Prefix& prefix) {
                return strnlen(p, prefix.length) == prefix.length &&
                       EqualIgnoringAsciiCase(p, prefix.text, prefix.length);
            });
        if (match == std::end(kPrefixes)) {
            return p;
        }
        p += match->length;
    }
}

// Where a continuation's text starts, past its blanks.
inline const char* SkipBlanks(const char* line) {
    const char* p = line;
    while (IsAsciiBlank(*p)) {
        ++p;
    }
    return p;
}

// The header block at the start of a message file's text: its lines up to the empty
// line that ends it (a line of nothing but its line feed, after a CR or not).
struct HeaderLines {
    std::size_t length;  // of the whole lines before the empty line, or of all whole lines
    bool ended;          // the empty line was found (it starts at `length`)
};

inline HeaderLines HeaderLinesIn(const char* text, std::size_t length) {
    const char* line = text;
    const char* const end = text + length;
    for (const char* lf = byte_runs::FindByte(line, end, '\n'); lf != end;
         lf = byte_runs::FindByte(line, end, '\n')) {
        const auto n = static_cast<std::size_t>(lf + 1 - line);
        if (n == 1 || (n == 2 && line[0] == '\r')) {
            return {static_cast<std::size_t>(line - text), true};
        }
        line = lf + 1;
    }
    return {static_cast<std::size_t>(line - text), false};
}

// A run of a header block's text: whole lines, or the rest of a line longer than the
// reader's block.
struct HeaderRun {
    const char* text;
    std::size_t length;  // 0: the block is over
};

// A message's header block as the message reading takes it: one value for both of its
// sources. The host's raw block (NUL-terminated) is one run and declares the message's
// charset; a message file's own header lines (with no host block) come a run at a time
// from `next` (one run when they fit the file's input block, as nearly all do), and
// declare none: the declared charset is the host's block's alone, as it always was.
struct HeaderBlock {
    const char* host;                 // the host's raw block, or null
    HeaderRun (*next)(void* source);  // null: no file lines either
    void* source;
};

inline HeaderBlock HostHeaderBlock(const char* rawHeaders) {
    return {rawHeaders, nullptr, nullptr};
}

// No header block at all: nothing declared, nothing weighed.
inline constexpr HeaderBlock kNoHeaderBlock{nullptr, nullptr, nullptr};

// Hands each run of the block to `add`, in order; the file's lines to their end.
template <typename Add>
void ForEachHeaderRun(const HeaderBlock& block, Add add) {
    if (block.host != nullptr) {
        add(block.host, std::strlen(block.host));
        return;
    }
    if (block.next == nullptr) {
        return;
    }
    for (HeaderRun run = block.next(block.source); run.length > 0; run = block.next(block.source)) {
        add(run.text, run.length);
    }
}
