// What decoding one message's header text needs, made at the start of each translation
// and passed down: the switches (from the options, read once by the translator), the
// message's raw header block, and what is found in it at most once.
#pragma once

#include "decode/charsets.h"
#include "decode/raw_charset.h"

struct DecoderSwitches {
    bool ignoreCharset;  // words in charsets the table lacks are decoded, untranslated
    bool translate;      // decoded text is translated to Windows-1251
    bool utf8;           // UTF-8 is known: words labelled utf-8, a declared utf-8
    bool raw = false;    // with `translate`: raw 8-bit text outside words is translated too
};

// The charset of the message's raw 8-bit header text, found once per translation.
struct RawLookup {
    bool looked;                 // found (SetRawCharset ran)
    bool utf8;                   // raw text is converted from UTF-8
    const unsigned char* table;  // else raw text is translated through this table, if any
};

struct HeaderDecoder {
    DecoderSwitches switches;
    const char* rawHeaders;  // the host's raw header block; may be null
    bool declaredLooked;     // `declared` holds the lookup's answer
    DeclaredLookup declared;
    RawLookup raw;
};

HeaderDecoder MakeHeaderDecoder(DecoderSwitches switches, const char* rawHeaders);

// The charset the message declares, looked up in its raw header block on the first
// request only: later requests of the same translation cost nothing.
const DeclaredLookup& DeclaredCharsetOf(HeaderDecoder& decoder);

// Whether raw 8-bit header text is to be translated at all (its charset may still say
// to leave it as it is).
constexpr bool TranslatesRawText(const HeaderDecoder& decoder) {
    return decoder.switches.raw && decoder.switches.translate;
}

// Settles the raw charset from what all raw text of the header block says: UTF-8 when
// it is valid UTF-8 holding a multi-byte sequence and UTF-8 is known; else the declared
// charset when one is found (windows-1251: left as it is; us-ascii tells nothing);
// else the reading the detector finds clearly ahead, if any. Later calls change nothing.
const RawLookup& SetRawCharset(HeaderDecoder& decoder, const RawTextStats& stats);

// Whether raw text is translated at all: its charset is UTF-8 or has a table.
constexpr bool ReadsRawText(const RawLookup& raw) {
    return raw.utf8 || raw.table != nullptr;
}

std::size_t TranslateRawBytes(const RawLookup& raw, char* text, std::size_t length, bool* changed);

// Translates raw 8-bit text in place through the raw charset, when it is set and the
// text holds a byte of 0x80 or above; returns the new length (UTF-8 shrinks, a table
// keeps it) and sets *changed when a byte changed. Inline: every plain run asks.
inline std::size_t TranslateRawText(const RawLookup& raw, char* text, std::size_t length,
                                    bool* changed) {
    return ReadsRawText(raw) ? TranslateRawBytes(raw, text, length, changed) : length;
}

// How the scanner decodes a piece of header text.
struct DecodeMode {
    bool translateNow;  // the decoders translate each byte; else each word's output afterwards
    bool html;          // a decoded '<' becomes "&LT;"
};

inline constexpr DecodeMode kHeaderLineMode{true, true};  // the lines of the message file
inline constexpr DecodeMode kSubjectMode{false, false};   // the subject box
