// What decoding one message's header text needs, made at the start of each translation
// and passed down: the switches (from the options, read once by the translator), the
// message's raw header block, and what is found in it at most once.
#pragma once

#include "decode/charsets.h"

struct DecoderSwitches {
    bool ignoreCharset;  // words in charsets the table lacks are decoded, untranslated
    bool translate;      // decoded text is translated to Windows-1251
    bool utf8;           // UTF-8 is known: words labelled utf-8, a declared utf-8
};

struct HeaderDecoder {
    DecoderSwitches switches;
    const char* rawHeaders;  // the host's raw header block; may be null
    bool declaredLooked;     // `declared` holds the lookup's answer
    DeclaredLookup declared;
};

HeaderDecoder MakeHeaderDecoder(DecoderSwitches switches, const char* rawHeaders);

// The charset the message declares, looked up in its raw header block on the first
// request only: later requests of the same translation cost nothing.
const DeclaredLookup& DeclaredCharsetOf(HeaderDecoder& decoder);

// How the scanner decodes a piece of header text.
struct DecodeMode {
    bool translateNow;  // the decoders translate each byte; else each word's output afterwards
    bool html;          // a decoded '<' becomes "&LT;"
};

inline constexpr DecodeMode kHeaderLineMode{true, true};  // the lines of the message file
inline constexpr DecodeMode kSubjectMode{false, false};   // the subject box
