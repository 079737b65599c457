#include "decode/scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "decode/ascii.h"
#include "decode/byte_search.h"
#include "decode/charsets.h"
#include "decode/qb.h"
#include "decode/utf8.h"
#include "settings/options.h"

namespace {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// What ends a charset or encoding name: its '?', or an ASCII control character
// (the terminating NUL included). One table lookup per character.
struct NameStops {
    bool of[256];
};

constexpr NameStops BuildNameStops() {
    NameStops m{};
    for (int c = 0; c < 0x20; ++c) {
        m.of[c] = true;
    }
    m.of[0x7F] = true;
    m.of[static_cast<unsigned char>('?')] = true;
    return m;
}

constexpr NameStops kNameStops = BuildNameStops();
static_assert(kNameStops.of[0] && !kNameStops.of[0x80] && !kNameStops.of[0x20]);

// The stops among a word's bytes: '?', 0x7F or a byte below 0x20, flagged as by
// byte_runs::ZeroFlags (the lowest flag exact).
inline byte_runs::Word NameStopFlags(byte_runs::Word x) {
    return byte_runs::EqualFlags(x, '?') | byte_runs::EqualFlags(x, 0x7F) |
           byte_runs::BelowFlags(x, 0x20);
}

// As NameLength, a character at a time: for the rare encoding name longer than its
// letter.
long ShortNameLength(const char* p) {
    const char* q = p;
    while (!kNameStops.of[static_cast<unsigned char>(*q)]) {
        ++q;
    }
    return *q == '?' ? q - p : -1;
}

// Characters before the next '?', or -1 when a control character or the end of
// the text (at `end`) comes first. A word at a time while they lie before it.
inline long NameLength(const char* p, const char* end) {
    const char* q = p;
    if constexpr (byte_runs::kWordSteps) {
        for (; end - q >= static_cast<std::ptrdiff_t>(byte_runs::kStep); q += byte_runs::kStep) {
            const byte_runs::Word stops = NameStopFlags(byte_runs::Load(q));
            if (stops != 0) {
                q += byte_runs::FirstFlagged(stops);
                return *q == '?' ? q - p : -1;
            }
        }
    }
    while (!kNameStops.of[static_cast<unsigned char>(*q)]) {
        ++q;
    }
    return *q == '?' ? q - p : -1;
}

WordDecoder MatchEncoding(const char* name, long length) {
    if (length != 1) {
        return nullptr;
    }
    const char letter = AsciiLower(name[0]);
    const auto* e =
        std::find_if(std::begin(EncodingTable), std::end(EncodingTable),
                     [letter](const EncodingEntry& x) { return AsciiLower(x.letter) == letter; });
    return e != std::end(EncodingTable) ? e->decode : nullptr;
}

struct WordHead {
    WordDecoder decode;
    CharsetIndex charset;
    const char* text;  // the first character of the encoded text
};

// Reads "=?charset?encoding?" at `word`; false when the word cannot be decoded.
// With `utf8Words` a word labelled "utf-8" is known, whatever `ignoreCharset` says.
bool ReadWordHead(const char* word, const char* end, bool ignoreCharset, bool utf8Words,
                  const char* headerText, WordHead* head) {
    const char* name = word + 2;
    const long k = NameLength(name, end);
    if (k < 0) {
        return false;
    }
    CharsetIndex charset = MatchCharsetName(name, static_cast<std::size_t>(k));
    if (charset < 0) {
        charset = utf8Words && IsUtf8Name(name, static_cast<std::size_t>(k)) ? kUtf8Charset
                                                                             : kUnlistedCharset;
        if (charset == kUnlistedCharset && !ignoreCharset) {
            return false;
        }
    }
    if (charset < kCharsetCount && CharsetTable[charset].useDeclared != 0) {
        const CharsetIndex declared = DeclaredCharset(headerText);
        if (declared >= 0) {
            charset = declared;
        }
    }
    const char* encoding = name + k + 1;
    // Nearly always one letter and its '?': that needs no scan.
    const bool letter =
        !kNameStops.of[static_cast<unsigned char>(encoding[0])] && encoding[1] == '?';
    const long l = letter ? 1 : ShortNameLength(encoding);
    if (l < 0) {
        return false;
    }
    head->decode = MatchEncoding(encoding, l);
    head->charset = charset;
    head->text = encoding + l + 1;
    return head->decode != nullptr;
}

bool OnlyBlanks(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsBlank(p[i])) {
            return false;
        }
    }
    return true;
}

// Plain runs this long are copied in word steps here; the rest of a longer one (most of
// a Received: line) by byte_runs::CopyUntil, the C library's search and copy where they
// are fast.
constexpr std::ptrdiff_t kShortRun = 16;

// Copies the plain text from p up to the next '=' or `end` to o. Returns where the
// copy stopped; the output's end comes back through nextOut. Writes nothing past what
// it copies.
const char* CopyPlain(const char* p, const char* end, char* o, char** nextOut) {
    const char* q = p;
    if constexpr (byte_runs::kWordSteps) {
        const char* const near = end - q > kShortRun ? q + kShortRun : end;
        constexpr auto kStep = static_cast<std::ptrdiff_t>(byte_runs::kStep);
        for (; near - q >= kStep; q += kStep, o += kStep) {
            const byte_runs::Word x = byte_runs::Load(q);
            const byte_runs::Word equals = byte_runs::EqualFlags(x, '=');
            if (equals != 0) {
                const std::size_t n = byte_runs::FirstFlagged(equals);
                byte_runs::CopyShort(o, q, n);
                *nextOut = o + n;
                return q + n;
            }
            std::memcpy(o, &x, sizeof x);
        }
        if (near != end) {
            const char* const stop = byte_runs::CopyUntil(o, q, end, '=');
            *nextOut = o + (stop - q);
            return stop;
        }
    }
    while (q < end && *q != '=') {
        *o++ = *q++;
    }
    *nextOut = o;
    return q;
}

}  // namespace

void CopyUndecodable(const char* source, char* destination, const char** nextSource,
                     char** nextDestination) {
    const char* s = source;
    char* d = destination;
    for (;;) {
        const char c = *s;
        if (c == '\0') {
            *d = '\0';
            break;
        }
        *d++ = c;
        ++s;
        if (c == '\r') {
            break;
        }
        if (c == '?' && *s == '=') {
            *d++ = *s++;
            break;
        }
    }
    *nextSource = s;
    *nextDestination = d;
}

int DecodeEncodedWords(const char* source, char* destination, int translateNow,
                       const char* headerText, int html) {
    std::size_t decodedLength = 0;
    return DecodeEncodedWordsN(source, std::strlen(source), destination, translateNow, headerText,
                               html, &decodedLength);
}

int DecodeEncodedWordsN(const char* source, std::size_t length, char* destination, int translateNow,
                        const char* headerText, int html, std::size_t* decodedLength) {
    const char* const end = source + length;
    const bool ignoreCharset = OptionOn(kIgnoreCharSet);
    const bool translate = OptionOn(kTranslateHeaders);
    const bool byDecoder = translate && translateNow != 0;
    const bool afterwards = translate && translateNow == 0;
    const bool utf8Words = translate && OptionOn(kTranslateUtf8);
    // Decoded UTF-8 words waiting to be converted, together with any adjacent to them.
    Utf8Run utf8Run{};
    int decoded = 0;
    int failed = 0;
    const char* p = source;
    char* o = destination;
    // Adjacent encoded words are joined (RFC 2047, 6.2): while only spaces and
    // TABs have been copied since the last decoded word, which ended at
    // wordEnd, the next decoded word is written over them.
    bool joinable = false;
    const char* wordEnd = source;
    for (;;) {
        char* d = o;
        const char* const q = CopyPlain(p, end, o, &d);
        if (joinable && !OnlyBlanks(p, static_cast<std::size_t>(q - p))) {
            joinable = false;
        }
        o = d;
        p = q;
        if (*p == '\0') {
            if (utf8Run.start != nullptr) {
                o = CloseUtf8Run(&utf8Run, o);
            }
            *o = '\0';
            *decodedLength = static_cast<std::size_t>(o - destination);
            break;
        }
        if (p[1] != '?') {
            *o++ = *p++;
            joinable = false;
            continue;
        }
        const char* word = p;
        WordHead head{};
        if (ReadWordHead(word, end, ignoreCharset, utf8Words, headerText, &head)) {
            // Blanks are copied one for one, so the source holds them too.
            const std::size_t blanks = joinable ? static_cast<std::size_t>(word - wordEnd) : 0;
            char* start = o - blanks;
            const char* nextIn = head.text;
            char* nextOut = start;
            const CharsetIndex table = byDecoder ? head.charset : -1;
            // A direct call for B, the commonest: no indirect jump to mispredict.
            const int status = head.decode == DecodeB
                                   ? DecodeB(head.text, start, &nextIn, &nextOut, table, html)
                                   : head.decode(head.text, start, &nextIn, &nextOut, table, html);
            if (status == 0) {
                ++decoded;
                // A UTF-8 word (also "UNKNOWN" in a message declaring utf-8) is decoded
                // without a table and converted with its run; it counts once.
                const bool utf8 = translate && head.charset == kUtf8Charset;
                if (afterwards && !utf8) {
                    const int r =
                        TranslateBytes(reinterpret_cast<unsigned char*>(start), head.charset,
                                       static_cast<std::size_t>(nextOut - start));
                    decoded += r > 0 ? 1 : 0;
                    failed += r < 0 ? 1 : 0;
                }
                if (utf8 || utf8Run.start != nullptr) {
                    nextOut = NoteDecodedWord(&utf8Run, start, nextOut, utf8);
                }
                p = nextIn;
                o = nextOut;
                wordEnd = p;
                joinable = true;
                continue;
            }
            // The blanks stay before a word copied through; the decoder may have
            // written over them.
            std::memcpy(start, wordEnd, blanks);
        }
        CopyUndecodable(word, o, &p, &o);
        ++failed;
        joinable = false;
    }
    if (decoded > 0) {
        return failed > 0 ? kPartlyDecoded : kAllDecoded;
    }
    return failed > 0 ? kNothingDecodable : kNothingEncoded;
}
