// The portable pieces the outgoing labels stand on: what script 8-bit text is in, the
// MIME reading of header fields, undoing a transfer encoding for a look, and the
// writers of encoded words and RFC 2231 parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/header_encoders.h"
#include "decode/mime_fields.h"
#include "decode/text_script.h"
#include "decode/transfer_decoding.h"
#include "decode/word_decoders.h"
#include "tests/support/encoded_text.h"

namespace {

// The evidence must start zeroed because AddText adds to what it is handed. The whole text goes in
// as one run and ScriptOf judges the total.
TextScript ScriptOfText(const std::string& text) {
    TextEvidence e{};
    AddText(e, text.data(), text.size());
    return ScriptOf(e);
}

TEST(TextScript, TellsWindows1251CyrillicFromLatinAndFromNoText) {
    // Encoded turns this file's UTF-8 literals into the bytes of the named charset, so the rows
    // stay readable. The UTF-8 and ASCII rows pass their literals as they are.
    const struct {
        const char* why;
        std::string text;
        TextScript script;
    } rows[] = {
        {"Russian", Encoded("CP1251", "Привет, как дела? Посылаю отчёт."), TextScript::Cyrillic},
        {"Ukrainian", Encoded("CP1251", "Єдиний звіт: ґрунти і їхня якість"), TextScript::Cyrillic},
        {"one word", Encoded("CP1251", "Привет"), TextScript::Cyrillic},
        {"Latin look-alikes inside Cyrillic words", Encoded("CP1251", "пpи pождении, пpи выборе"),
         TextScript::Cyrillic},
        {"German", Encoded("ISO-8859-1", "Grüße aus München, schöne Tage für euch"),
         TextScript::Other},
        {"French", Encoded("ISO-8859-1", "Où est la clé ? Déjà créé, ça va."), TextScript::Other},
        {"Spanish", Encoded("ISO-8859-1", "El año pasado, señor, él no sabía"), TextScript::Other},
        {"Russian that names Serbian letters",
         Encoded("CP1251", "Буквы ђ, ј, љ, њ и ћ есть в сербском алфавите, в русском их нет"),
         TextScript::Cyrillic},
        {"Russian in KOI8-R is no Windows-1251 text", Encoded("KOI8-R", "Привет, как дела?"),
         TextScript::Other},
        {"nor in Mac Cyrillic, whose capitals read as Serbian letters",
         Encoded("MAC-CYRILLIC", "Привет, посылаю отчёт за неделю, жду ответа до пятницы"),
         TextScript::Other},
        {"bytes that are no text", "\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xC0\xC0\xC0", TextScript::Other},
        {"UTF-8", "Привет, как дела?", TextScript::Utf8},
        {"ASCII", "Hello, world", TextScript::Ascii},
        {"one letter tells nothing", Encoded("CP1251", "в"), TextScript::Unsure},
        {"nor a sign", Encoded("ISO-8859-1", "20°C ±1"), TextScript::Unsure},
        {"but a letter in a Latin word does", Encoded("ISO-8859-1", "café"), TextScript::Other},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(ScriptOfText(row.text), row.script);
    }
    // 0xE2 is "в" in Windows-1251, the same lone letter that ScriptOf finds Unsure in the table.
    // Only such a verdict lets ScriptOr answer with its second argument.
    TextEvidence unsure{};
    AddText(unsure, "\xE2", 1);
    EXPECT_EQ(ScriptOr(unsure, TextScript::Cyrillic), TextScript::Cyrillic);
    // No text at all is not Unsure: without 8-bit bytes the verdict is Ascii, so the fallback is
    // not used.
    EXPECT_EQ(ScriptOr(TextEvidence{}, TextScript::Cyrillic), TextScript::Ascii);
}

TEST(TextScript, HoldsUtf8AsRfc3629Has) {
    // True needs at least one multibyte sequence, so plain ASCII is false. The other false rows
    // are a lone lead byte, an overlong "/" (C0 AF), the surrogate U+D800 (ED A0 80), U+110000
    // just past the last code point (F4 90 80 80), and a three-byte character cut after two.
    const struct {
        std::string text;
        bool utf8;
    } rows[] = {
        {"Привет", true},
        {"a\xC3\xA9", true},
        {"ascii", false},
        {"\xC3", false},
        {"\xC0\xAF", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF0\x9F\x98\x80", true},
        {"\xE2\x82", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(HoldsUtf8(row.text.data(), row.text.size()), row.utf8) << row.text;
    }
}

// The field's pointers lead into text, so the caller's string must outlive the result.
HeaderField Field(const std::string& text) {
    return FieldAt(text.data(), text.data() + text.size());
}

TEST(MimeFields, FieldsAndTheirParameters) {
    // One field with the oddities a reader must accept: a blank before the colon, mixed case, a
    // comment, an escaped character in a quoted string, an empty parameter between two semicolons
    // and blanks around "=". The CRLF before the tab is a fold and does not end the field; the one
    // before "To" does.
    const std::string text =
        "Content-Type : text/Plain; (a comment) charset=\"iso\\-8859-1\";\r\n"
        "\tname*0*=utf-8''%D0; name*1=x;;format = flowed\r\nTo: b\r\n";
    const HeaderField f = Field(text);
    EXPECT_TRUE(RangeIs(f.name, "content-type"));
    // end is where the next field starts, past the line break, while valueEnd stops before that
    // break. Building a string from end alone works because the text is NUL-terminated.
    EXPECT_EQ(std::string(f.end), "To: b\r\n");
    EXPECT_EQ(std::string(f.valueEnd, f.end), "\r\n");
    const MediaType type = ReadMediaType(f.value, f.valueEnd);
    EXPECT_TRUE(RangeIs(type.type, "text") && RangeIs(type.subtype, "plain"));
    struct Want {
        const char* attribute;
        bool extended;
        bool section;
        const char* text;
    };
    // In "name*0*" the number makes it a section and the last star marks it extended; "name*1" is
    // a section only. Sections come back one by one, not joined, and the charset prefix and %D0
    // are left undecoded.
    const Want wanted[] = {{"charset", false, false, "iso-8859-1"},
                           {"name", true, true, "utf-8''%D0"},
                           {"name", false, true, "x"},
                           {"format", false, false, "flowed"}};
    Parameter p{};
    // NextParameter moves this position on past each parameter it reads, so the calls must run in
    // order, starting where the media type ended.
    const char* at = type.rest;
    for (const Want& w : wanted) {
        ASSERT_TRUE(NextParameter(at, f.valueEnd, &p)) << w.attribute;
        EXPECT_TRUE(RangeIs(p.attribute, w.attribute));
        EXPECT_EQ(p.extended, w.extended) << w.attribute;
        EXPECT_EQ(p.section, w.section) << w.attribute;
        char value[32];
        // The value is taken by its returned length. That length can exceed the buffer, as the
        // last check of this test shows; the longest value wanted here has 10 characters and fits
        // in 32.
        const std::size_t n = ValueText(p, value, sizeof value);
        EXPECT_EQ(std::string(value, n), w.text);
    }
    EXPECT_FALSE(NextParameter(at, f.valueEnd, &p));
    // A line that starts with a blank has no field name, even though it contains a colon.
    const std::string stray = "  a stray continuation: x\r\n";
    EXPECT_TRUE(Field(stray).name.empty());
    char small[3];
    const std::string v = "x; name=\"abcdef\"";
    // Reading starts at the semicolon, just as it does at the rest of a media type.
    const char* q = v.data() + 1;
    ASSERT_TRUE(NextParameter(q, v.data() + v.size(), &p));
    EXPECT_GT(ValueText(p, small, sizeof small), sizeof small);  // too long for the room
}

TEST(MimeFields, TransferEncodingsAndEncodedWords) {
    // The value is passed with the blank that follows the colon. Case and comments do not matter,
    // and an encoding that is not known reads as Identity.
    const auto encoding = [](const std::string& v) {
        return ReadTransferEncoding(v.data(), v.data() + v.size());
    };
    EXPECT_EQ(encoding(" Quoted-Printable"), TransferEncoding::QuotedPrintable);
    EXPECT_EQ(encoding(" (c) base64"), TransferEncoding::Base64);
    EXPECT_EQ(encoding(" 8bit"), TransferEncoding::Identity);
    EXPECT_EQ(encoding(" x-uuencode"), TransferEncoding::Identity);

    // The language after "*" is not part of the charset, and the encoding letter may be small. An
    // unknown encoding, a blank inside the text, an empty charset or a missing "?=" each make it
    // no encoded word.
    const struct {
        std::string text;
        bool word;
        const char* charset;
    } rows[] = {
        {"=?iso-8859-1?Q?caf=E9?=", true, "iso-8859-1"},
        {"=?ISO-8859-1*fr?b?Y2Fm6Q==?=", true, "ISO-8859-1"},
        {"=?iso-8859-1?X?abc?=", false, nullptr},
        {"=?iso-8859-1?Q?a b?=", false, nullptr},
        {"=??Q?a?=", false, nullptr},
        {"=?iso-8859-1?Q?abc", false, nullptr},
    };
    for (const auto& row : rows) {
        EncodedWord w{};
        const bool found = ReadEncodedWord(row.text.data(), row.text.data() + row.text.size(), &w);
        EXPECT_EQ(found, row.word) << row.text;
        // The rows that are no word have a null charset, which must not reach the string
        // comparison.
        if (found) {
            EXPECT_EQ(std::string(w.charset.begin, w.charset.end), row.charset);
            EXPECT_EQ(w.end, row.text.data() + row.text.size());
        }
    }
}

// The decoders may deliver their output in several pieces, so each is appended. The pointer must
// be that of a std::string, since the cast cannot check it.
void Append(void* to, const char* bytes, std::size_t n) {
    static_cast<std::string*>(to)->append(bytes, n);
}

std::string Undone(TransferEncoding encoding, const std::string& text) {
    std::string out;
    UndoTransferEncoding(encoding, text.data(), text.data() + text.size(), {Append, &out});
    return out;
}

TEST(TransferDecoding, UndoesQuotedPrintableAndBase64) {
    // "=3D" gives "=", "=e9" shows that small hex digits count, and "=" before a line break joins
    // the lines even with a blank between. "=ZZ" is no escape and stays, and so does "_", which
    // means a space only in encoded words.
    EXPECT_EQ(Undone(TransferEncoding::QuotedPrintable, "a=3D=e9 b=\r\nc= \r\nd=ZZ_\r\n"),
              "a=\xE9 bcd=ZZ_\r\n");
    // Line breaks between groups are skipped, and padding does not end the data: "IQ==" gives "!"
    // and the next line still gives "Hi".
    EXPECT_EQ(Undone(TransferEncoding::Base64, "z/Do\r\n4uXy\r\nIQ==\r\nSGk="),
              "\xCF\xF0\xE8\xE2\xE5\xF2!Hi");
    // Longer than one chunk.
    std::string base64;
    std::string plain;
    // "QUJD" is base64 for "ABC", so 8000 characters must give 6000 bytes, with none lost or
    // doubled where chunks meet.
    for (int i = 0; i < 2000; ++i) {
        base64 += "QUJD";
        plain += "ABC";
    }
    EXPECT_EQ(Undone(TransferEncoding::Base64, base64), plain);
    EncodedWord w{};
    const std::string q = "=?iso-8859-1?Q?caf=E9_au_lait?=";
    ASSERT_TRUE(ReadEncodedWord(q.data(), q.data() + q.size(), &w));
    std::string out;
    // The encoding is taken from the word itself. In Q text "_" stands for a space, unlike in a
    // quoted-printable body.
    UndoEncodedText(w, {Append, &out});
    EXPECT_EQ(out, "caf\xE9 au lait");
}

void Collect(void* target, const char* bytes, std::size_t length) {
    static_cast<std::string*>(target)->append(bytes, length);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    // The loop also runs when start equals the size, so text ending in a line break yields a last
    // empty line and empty text yields one. The result therefore has a last element in every case.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The lines of header text, and each B word's text decoded by the B decoder.
struct Written {
    std::vector<std::string> lines;
    std::string decoded;
    std::vector<std::size_t> words;  // each word's length
};

Written Read(const std::string& text) {
    Written w{Lines(text), {}, {}};
    for (std::size_t at = 0; (at = text.find("=?", at)) != std::string::npos;) {
        const std::size_t b = text.find("?B?", at);
        // Without a further "?B?" there is no B word left to decode.
        if (b == std::string::npos) {
            break;
        }
        const std::size_t close = text.find("?=", b + 3);
        // The length counts the whole word, from "=?" through "?=", since that is what the word
        // limit applies to.
        w.words.push_back(close + 2 - at);
        char out[128];
        WordEnd end{};
        DecodeB(text.c_str() + b + 3, out, nullptr, &end);
        w.decoded.append(out, static_cast<std::size_t>(end.out - out));
        at = close + 2;
    }
    return w;
}

TEST(HeaderEncoders, WordsFitTheirLinesAndCarryEveryByte) {
    std::string bytes;
    // The bytes run through 0xC0 to 0xFF, the Russian letters of Windows-1251 without Ё and ё, so
    // neighbours differ and a lost or swapped byte shows.
    for (int i = 0; i < 300; ++i) {
        bytes += static_cast<char>(0xC0 + i % 64);
    }
    for (std::size_t column = 0; column < 80; column += 7) {
        // 42 bytes make 56 base64 characters, which with "=?windows-1251?B?" and "?=" is a word of
        // 75, the most RFC 2047 allows. 43 bytes would make 79 and need a second word.
        for (const std::size_t length : {1U, 2U, 3U, 41U, 42U, 43U, 150U, 300U}) {
            SCOPED_TRACE(testing::Message() << "column " << column << ", " << length << " bytes");
            std::string out;
            HeaderSink sink{Collect, &out, column};
            // The closing 1 asks for a column to be kept free after the last word; the line check
            // below adds it to the last line.
            PutEncodedWords(sink, {" ", 1, true}, {bytes.data(), length, "windows-1251", false}, 1);
            // The x's fill the columns the sink was told are already used, so the measured lines
            // match its count.
            const Written w = Read(std::string(column, 'x') + out);
            EXPECT_EQ(w.decoded, bytes.substr(0, length));
            for (const std::size_t n : w.words) {
                EXPECT_LE(n, kWordLimit);
            }
            // If at most one column was left at the start, the first line's length is not the
            // writer's doing, and checking begins with the second.
            for (std::size_t i = column + 2 > kFoldColumn ? 1 : 0; i < w.lines.size(); ++i) {
                EXPECT_LE(w.lines[i].size() + (i + 1 == w.lines.size() ? 1 : 0), kFoldColumn);
            }
            // The column must follow the output, or whatever is written next to the same sink
            // would fold in the wrong place.
            EXPECT_EQ(sink.column, w.lines.back().size());
        }
    }
    // UTF-8 is cut between characters only; without a fold the first word stays put.
    std::string utf8;
    // 80 bytes need 108 base64 characters, more than one word holds, so a cut is certain.
    for (int i = 0; i < 40; ++i) {
        utf8 += "Ж";
    }
    std::string out;
    HeaderSink sink{Collect, &out, 70};
    PutEncodedWords(sink, {"", 0, false}, {utf8.data(), utf8.size(), "utf-8", true}, 0);
    EXPECT_EQ(out.compare(0, 2, "=?"), 0) << out;
    const Written w = Read(out);
    EXPECT_EQ(w.decoded, utf8);
    for (std::size_t at = 0; (at = out.find("?B?", at)) != std::string::npos; at += 3) {
        char decoded[128];
        WordEnd end{};
        DecodeB(out.c_str() + at + 3, decoded, nullptr, &end);
        // Each word is decoded alone. "Ж" takes two bytes, so an odd count means half a character.
        EXPECT_EQ((end.out - decoded) % 2, 0) << "a character cut";
    }
}

TEST(HeaderEncoders, RelabelledWordsAreCutOnlyBetweenEncodedCharacters) {
    // This is already Q text, 65 characters long. With its markers the word would take 84, so it
    // has to be cut.
    const std::string q = "=CF=F0=E8=E2=E5=F2=2C_=EA=E0=EA_=E4=E5=EB=E0=3F=CF=F0=E8=E2=E5=F2";
    for (std::size_t column = 9; column < 40; column += 5) {
        std::string out;
        HeaderSink sink{Collect, &out, column};
        PutRelabelledWord(sink, {" ", 1, false}, "windows-1251", 'Q', q.data(), q.size());
        std::string texts;
        for (std::size_t at = 0; (at = out.find("?Q?", at)) != std::string::npos;) {
            // Stepping past the marker matters: in "?Q?=CF" its last "?" and the "=" after it
            // would pass for the end of the word.
            at += 3;
            const std::string piece = out.substr(at, out.find("?=", at) - at);
            EXPECT_NE(piece.back(), '=') << piece;  // never inside "=XX"
            texts += piece;
        }
        // The pieces joined give the input unchanged: the text is divided, not decoded and encoded
        // anew.
        EXPECT_EQ(texts, q);
        for (const std::string& line : Lines(std::string(column, 'x') + out)) {
            EXPECT_LE(line.size(), kFoldColumn);
        }
    }
    // A word that may not be cut (a display name) stays whole.
    std::string out;
    HeaderSink sink{Collect, &out, 40};
    // The last flag forbids the cut, so the 85 characters stay on one line though they start at
    // column 40.
    PutRelabelledWord(sink, {" ", 1, false, false}, "windows-1251", 'Q', q.data(), q.size());
    EXPECT_EQ(out, " =?windows-1251?Q?" + q + "?=");
}

TEST(HeaderEncoders, ExtendedParametersOnOneLineOrInContinuations) {
    std::string out;
    HeaderSink sink{Collect, &out, 33};
    // The parameter takes 35 characters and ends at column 68, so it needs no section numbers.
    PutExtendedParameter(sink, " ", 1, "filename", {"\xCE\xF2.doc", 6, "windows-1251", false});
    EXPECT_EQ(out, " filename*=windows-1251''%CE%F2.doc");

    std::string name;
    // 120 bytes, each written as %XX, make 360 characters, which must be spread over several
    // sections.
    for (int i = 0; i < 40; ++i) {
        name += "\xCE\xF2 ";
    }
    out.clear();
    // The first call moved the column on, so the sink is set up afresh.
    sink = {Collect, &out, 33};
    PutExtendedParameter(sink, " ", 1, "filename",
                         {name.data(), name.size(), "windows-1251", false});
    const Written w = Read("Content-Disposition: attachment;" + out);
    ASSERT_GT(w.lines.size(), 3U);
    std::string joined;
    for (std::size_t i = 1; i < w.lines.size(); ++i) {
        const std::string head = " filename*" + std::to_string(i - 1) + "*=";
        ASSERT_EQ(w.lines[i].compare(0, head.size(), head), 0) << w.lines[i];
        EXPECT_LE(w.lines[i].size(), kFoldColumn);
        std::string piece = w.lines[i].substr(head.size());
        // The semicolon separates sections and is not part of the value; the last section has
        // none.
        if (piece.back() == ';') {
            piece.pop_back();
        }
        // A cut never falls inside %XX.
        EXPECT_TRUE(piece.size() < 3 || piece[piece.size() - 1] != '%') << piece;
        EXPECT_TRUE(piece.size() < 3 || piece[piece.size() - 2] != '%') << piece;
        joined += piece;
    }
    std::string want = "windows-1251''";
    for (int i = 0; i < 40; ++i) {
        want += "%CE%F2%20";
    }
    EXPECT_EQ(joined, want);
}

}  // namespace
