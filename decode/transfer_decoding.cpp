/*
 * Turns quoted-printable, Base64 or plain text back into bytes and hands them to the caller's
 * callback in runs. The two decoders fill a buffer on their own stack and reuse it after each
 * call, so a callback must use or copy the bytes before it returns. Malformed input is never
 * reported: it is copied or skipped. The last run may be empty.
 */
#include "decode/transfer_decoding.h"

#include "decode/word_decoders.h"

namespace {

constexpr std::size_t kChunk = 1024;

// Gives -1 for a character that is no hex digit; setting bit 0x20 folds 'A' to 'a', so both cases
// are read.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Quoted-printable (RFC 2045, 6.7), a line at a time: "=XX" is its byte, "=" at a line's
// end (after blanks) a soft break; anything else stands for itself, but "_" in an
// encoded word's Q text (RFC 2047, 4.2), which is a space.
void UndoQuotedPrintable(const char* p, const char* end, bool word, const TextRuns& runs) {
    char chunk[kChunk];
    std::size_t n = 0;
    while (p < end) {
        if (n + 1 > sizeof chunk) {
            runs.take(runs.to, chunk, n);
            n = 0;
        }
        if (*p != '=') {
            chunk[n++] = word && *p == '_' ? ' ' : *p;
            const bool lineEnd = *p == '\n';
            ++p;
            if (lineEnd) {
                runs.take(runs.to, chunk, n);
                n = 0;
            }
            continue;
        }
        // The length test comes first, so p[1] and p[2] stay inside the text. "=3D" gives 3 << 4 |
        // 13, which is 0x3D.
        if (end - p >= 3 && HexValue(p[1]) >= 0 && HexValue(p[2]) >= 0) {
            chunk[n++] = static_cast<char>(HexValue(p[1]) << 4 | HexValue(p[2]));
            p += 3;
            continue;
        }
        const char* q = p + 1;
        while (q < end && (*q == ' ' || *q == '\t')) {
            ++q;
        }
        if (q == end || *q == '\n' || (*q == '\r' && end - q >= 2 && q[1] == '\n')) {
            p = q == end ? end : q + (*q == '\r' ? 2 : 1);  // a soft line break
        } else {
            // Only the "=" is copied; what follows is read again as ordinary text, so "=4G" comes
            // out unchanged.
            chunk[n++] = *p++;
        }
    }
    runs.take(runs.to, chunk, n);
}

// Base64 (RFC 2045, 6.8): characters outside the alphabet are passed over; padding ends
// a group.
void UndoBase64(const char* p, const char* end, const TextRuns& runs) {
    char chunk[kChunk];
    std::size_t n = 0;
    unsigned bits = 0;
    int sextets = 0;
    for (; p < end; ++p) {
        const std::uint16_t c = Base64Classes[static_cast<unsigned char>(*p)];
        if (c == kB64Padding) {
            // Three sextets hold 18 bits: "TWE=" gives "M" from bits >> 10 and "a" from bits >> 2.
            // The second "=" of a pair finds no sextets and writes nothing.
            if (sextets >= 2) {
                chunk[n++] = static_cast<char>(bits >> (6 * sextets - 8));
            }
            if (sextets == 3) {
                chunk[n++] = static_cast<char>(bits >> 2);
            }
            sextets = 0;
            bits = 0;
        } else if (c < 64) {
            bits = bits << 6 | c;
            if (++sextets == 4) {
                chunk[n++] = static_cast<char>(bits >> 16);
                chunk[n++] = static_cast<char>(bits >> 8);
                chunk[n++] = static_cast<char>(bits);
                sextets = 0;
                bits = 0;
            }
        }
        // A step adds at most three bytes, so flushing here leaves room for the next.
        if (n + 3 > sizeof chunk) {
            runs.take(runs.to, chunk, n);
            n = 0;
        }
    }
    runs.take(runs.to, chunk, n);
}

}  // namespace

void UndoTransferEncoding(TransferEncoding encoding, const char* p, const char* end,
                          const TextRuns& runs) {
    switch (encoding) {
        case TransferEncoding::QuotedPrintable:
            UndoQuotedPrintable(p, end, false, runs);
            break;
        case TransferEncoding::Base64:
            UndoBase64(p, end, runs);
            break;
        case TransferEncoding::Identity:
            // Passed on in place, as one run of whatever length.
            runs.take(runs.to, p, static_cast<std::size_t>(end - p));
            break;
    }
}

void UndoEncodedText(const EncodedWord& word, const TextRuns& runs) {
    if (word.encoding == 'Q') {
        UndoQuotedPrintable(word.text.begin, word.text.end, true, runs);
    } else {
        UndoBase64(word.text.begin, word.text.end, runs);
    }
}
