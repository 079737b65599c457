// The incoming translator on message bodies: each text in its charset comes out in
// Windows-1251, everything else of the body byte for byte. The expected text is made by
// glibc's iconv from the UTF-8 the sender wrote.

#include <cstring>
#include <random>

#include "tests/support/encoded_text.h"
#include "tests/support/translate_files.h"
#include "translate/body_pass.h"
#include "translate/message_stream.h"

namespace {

// `text` through iconv; empty when iconv cannot convert all of it.
std::string Iconv(const char* from, const char* to, const std::string& text) {
    std::string out;
    if (!IconvInto(from, to, text, &out)) {
        ADD_FAILURE() << "iconv could not convert the text to " << to;
        return {};
    }
    return out;
}

std::string In(const char* charset, const std::string& utf8) {
    return Iconv("UTF-8", charset, utf8);
}
std::string Cp1251(const std::string& utf8) {
    return In("CP1251", utf8);
}

// Prose of several lines, as a body holds it.
const std::string kLetter =
    "Добрый день, коллеги!\r\n"
    "\r\n"
    "Напоминаю, что совещание по итогам квартала переносится на среду, 10:00.\r\n"
    "Просьба подготовить отчёты и прислать их до вторника.\r\n"
    "\r\n"
    "С уважением,\r\n"
    "Мария\r\n";
const std::string kUkrainian =
    "Шановні колеги, звіт про їхню роботу у додатку. Ґрунти і якість.\r\n";
const std::string kHeadPlain = "From: maria@example.ru\r\nSubject: plain\r\n";

std::string ContentType(const std::string& value) {
    return "Content-Type: " + value + "\r\n";
}

class BodyPassTest : public MessageFileTest {
protected:
    Translation Run(const std::string& message, HeaderFields* headers = nullptr) {
        Input(message);
        const Translation t =
            Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"), headers);
        ExpectInputUnchanged();
        return t;
    }

    // The message translated, and the output translated again: the second changes nothing.
    void Check(const char* why, const std::string& head, const std::string& body,
               const std::string& expected, ResultCode result) {
        SCOPED_TRACE(why);
        const Translation t = Run(head + "\r\n" + body);
        EXPECT_EQ(t.result, result);
        EXPECT_EQ(Hex(t.output), Hex(head + "\r\n" + expected));
        if (t.result == Ok || t.result == NotTranslated) {
            const std::string once = t.result == Ok ? t.output : head + "\r\n" + body;
            const Translation twice = Run(once);
            EXPECT_EQ(twice.result, NotTranslated) << "a second translation changed something";
            EXPECT_EQ(Hex(twice.output), Hex(once));
        }
    }

    // Where two long outputs differ first.
    static std::string FirstDifference(const std::string& a, const std::string& b) {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) {
            ++i;
        }
        if (i == a.size() && i == b.size()) {
            return "the same";
        }
        const std::size_t from = i < 16 ? 0 : i - 16;
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
               ", first difference at " + std::to_string(i) + ": " + Hex(a.substr(from, 40)) +
               " against " + Hex(b.substr(from, 40));
    }

    static std::string Hex(const std::string& bytes) {
        // Long bodies compare as a length and the first difference.
        std::string out;
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x20 && b < 0x7F) {
                out += c;
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", b);
                out += hex;
            }
        }
        return out;
    }
};

TEST_F(BodyPassTest, EachTextInItsCharset) {
    const std::string letter = Cp1251(kLetter);
    const struct {
        const char* why;
        std::string type;  // the Content-Type line, or none
        std::string body;
        std::string expected;
        ResultCode result;
    } rows[] = {
        // Labelled right: translated, and the message counts as translated although no
        // header line changed.
        {"KOI8-R", ContentType("text/plain; charset=koi8-r"), In("KOI8-R", kLetter), letter, Ok},
        {"UTF-8", ContentType("text/plain; charset=\"UTF-8\"; format=flowed"), kLetter, letter, Ok},
        {"CP866", ContentType("text/plain; charset=ibm866"), In("CP866", kLetter), letter, Ok},
        {"ISO-8859-5", ContentType("text/plain; charset=iso-8859-5"), In("ISO-8859-5", kLetter),
         letter, Ok},
        {"Mac Cyrillic", ContentType("text/plain; charset=x-mac-cyrillic"),
         In("MAC-CYRILLIC", kLetter), letter, Ok},
        {"KOI8-U under koi8-r: Ukrainian letters", ContentType("text/plain; charset=koi8-r"),
         In("KOI8-U", kUkrainian), Cp1251(kUkrainian), Ok},
        // Wrong or missing labels: the bytes decide.
        {"KOI8-R labelled windows-1251", ContentType("text/plain; charset=windows-1251"),
         In("KOI8-R", kLetter), letter, Ok},
        {"UTF-8 labelled koi8-r", ContentType("text/plain; charset=koi8-r"), kLetter, letter, Ok},
        {"KOI8-R without a Content-Type", "", In("KOI8-R", kLetter), letter, Ok},
        {"CP866 without a charset", ContentType("text/plain"), In("CP866", kLetter), letter, Ok},
        {"UTF-8 labelled us-ascii", ContentType("text/plain; charset=us-ascii"), kLetter, letter,
         Ok},
        {"KOI8-R labelled unknown-8bit", ContentType("text/plain; charset=unknown-8bit"),
         In("KOI8-R", kLetter), letter, Ok},
        {"KOI8-R labelled iso-8859-1", ContentType("text/plain; charset=iso-8859-1"),
         In("KOI8-R", kLetter), letter, Ok},
        // Only bytes of 0x80 and above change: markup, entities and line ends stay.
        {"HTML in KOI8-R", ContentType("text/html; charset=koi8-r"),
         "<html><body><p>" + In("KOI8-R", "Привет") + "&nbsp;&LT;<br>\n" +
             In("KOI8-R", "мир, всё хорошо") + "</p>\r\n</body></html>",
         "<html><body><p>" + Cp1251("Привет") + "&nbsp;&LT;<br>\n" + Cp1251("мир, всё хорошо") +
             "</p>\r\n</body></html>",
         Ok},
        // Left as they are.
        {"Windows-1251 labelled koi8-r", ContentType("text/plain; charset=koi8-r"), letter, letter,
         NotTranslated},
        {"Windows-1251 without a label", "", letter, letter, NotTranslated},
        {"Windows-1251 labelled iso-8859-1, the mail client's own label",
         ContentType("text/plain; charset=iso-8859-1"), letter, letter, NotTranslated},
        {"one word of Windows-1251 labelled koi8-r", ContentType("text/plain; charset=koi8-r"),
         Cp1251("Спасибо!\r\n"), Cp1251("Спасибо!\r\n"), NotTranslated},
        // Bytes that read as text in some reading whose translation would read as text in
        // yet another: a second translation would change them again.
        {"a reading that a second translation would not keep",
         ContentType("text/plain; charset=koi8-r"), "\xDA\xD4 \xD4\xD0\xD0 \xE5\xF7\r\n",
         "\xDA\xD4 \xD4\xD0\xD0 \xE5\xF7\r\n", NotTranslated},
        {"ASCII", ContentType("text/plain; charset=koi8-r"), "Hello,\r\nsee you.\r\n",
         "Hello,\r\nsee you.\r\n", NotTranslated},
        {"a charset the plug-in does not know", ContentType("text/plain; charset=gb2312"),
         In("KOI8-R", kLetter), In("KOI8-R", kLetter), NotTranslated},
        {"base64",
         ContentType("text/plain; charset=koi8-r") + "Content-Transfer-Encoding: base64\r\n",
         "8tXT\r\n", "8tXT\r\n", NotTranslated},
        {"quoted-printable: the 8-bit bytes are not the text's",
         ContentType("text/plain; charset=koi8-r") +
             "Content-Transfer-Encoding: Quoted-Printable\r\n",
         "=F2=D5=D3 " + In("KOI8-R", kLetter), "=F2=D5=D3 " + In("KOI8-R", kLetter), NotTranslated},
        {"not text", ContentType("application/octet-stream"), In("KOI8-R", kLetter),
         In("KOI8-R", kLetter), NotTranslated},
    };
    for (const auto& row : rows) {
        Check(row.why, kHeadPlain + row.type, row.body, row.expected, row.result);
    }
}

TEST_F(BodyPassTest, LatinText) {
    const std::string french = In("ISO-8859-1", "Réunion à Zürich, ça va? 30 °C\r\n");
    Check("Latin-1 written as close as Windows-1251 comes",
          kHeadPlain + ContentType("text/plain; charset=ISO-8859-1"), french,
          "Reunion a Zurich, ca va? 30 \xB0"
          "C\r\n",
          Ok);
    SetOption(kTranslateLatin, 0);
    Check("without TranslateLatin, as it came",
          kHeadPlain + ContentType("text/plain; charset=ISO-8859-1"), french, french,
          NotTranslated);
}

// Twice is once beyond the stretch the charset is decided on: a Latin body with euro signs
// after its first KiB (their Windows-1251 byte is another character in windows-1252), a
// UTF-8 body longer than the stretch.
TEST_F(BodyPassTest, TwiceIsOnceBeyondTheFirstStretch) {
    std::string french;
    std::string fit;
    while (french.size() < 3000) {
        french += "Le co\xFBt est de 30 \x80, tr\xE8s bien.\r\n";
        fit += "Le cout est de 30 \x88, tres bien.\r\n";
    }
    const std::string latin = kHeadPlain + ContentType("text/plain; charset=windows-1252");
    Check("windows-1252 with euro signs", latin, french, fit, Ok);
    SetOption(kRepairCharsetLabels, 0);  // the label at its word: Latin again, the second time
    Check("windows-1252 with euro signs, labels at their word", latin, french, fit, Ok);
    SetOption(kRepairCharsetLabels, 1);
    std::string russian;
    while (russian.size() < 5000) {
        russian += kLetter;
    }
    Check("UTF-8 of a few KiB", kHeadPlain + ContentType("text/plain; charset=utf-8"), russian,
          Cp1251(russian), Ok);
}

TEST_F(BodyPassTest, RandomBytesAndBinaryStay) {
    std::mt19937 rng(20261224);
    std::string random(64 * 1024, '\0');
    for (char& c : random) {
        c = static_cast<char>(rng());
    }
    std::string high = random;
    for (char& c : high) {
        c = static_cast<char>(c | 0x80);
    }
    for (const char* label :
         {"koi8-r", "utf-8", "windows-1251", "iso-8859-5", "cp866", "x-mac-cyrillic"}) {
        const std::string type = ContentType(std::string("text/plain; charset=") + label);
        Check(label, kHeadPlain + type, random, random, NotTranslated);
        Check(label, kHeadPlain + type, high, high, NotTranslated);
    }
    Check("no label", kHeadPlain, random, random, NotTranslated);
}

TEST_F(BodyPassTest, TheOptions) {
    const std::string type = ContentType("text/plain; charset=koi8-r");
    const std::string koi = In("KOI8-R", kLetter);
    const std::string letter = Cp1251(kLetter);
    const struct {
        const char* why;
        OptionIndex option;
        int value;
        std::string type;
        std::string body;
        std::string expected;
    } rows[] = {
        {"TranslateBody off: byte for byte", kTranslateBody, 0, type, koi, koi},
        {"Active off: byte for byte", kActive, 0, type, koi, koi},
        {"TranslateHeaders off: the body still", kTranslateHeaders, 0, type, koi, letter},
        {"TranslateUtf8 off: utf-8 stays", kTranslateUtf8, 0,
         ContentType("text/plain; charset=utf-8"), kLetter, kLetter},
        {"RepairCharsetLabels off: the label at its word", kRepairCharsetLabels, 0,
         ContentType("text/plain; charset=windows-1251"), koi, koi},
        {"RepairCharsetLabels off: a right label still", kRepairCharsetLabels, 0, type, koi,
         letter},
        {"RepairCharsetLabels off: Windows-1251 under koi8-r still stays", kRepairCharsetLabels, 0,
         type, letter, letter},
        {"RepairCharsetLabels off: koi8 is no label's name then", kRepairCharsetLabels, 0,
         ContentType("text/plain; charset=koi8"), koi, koi},
    };
    for (const auto& row : rows) {
        ResetOptionsToDefaults();
        SetOption(row.option, row.value);
        Check(row.why, kHeadPlain + row.type, row.body, row.expected,
              row.body == row.expected ? NotTranslated : Ok);
    }
}

// A body's label gets the reading the header block gives it (its second opinion under a
// Latin label too), and what stays the body's own holds under it.
TEST_F(BodyPassTest, ALabelReadsAsInTheHeaderBlock) {
    const std::string koi = In("KOI8-R", kLetter);
    const std::string letter = Cp1251(kLetter);
    const std::string caps = Cp1251("ООО ФОП");  // reads «ннн тно» in KOI8-R
    const std::string latin1 = ContentType("text/plain; charset=iso-8859-1");
    const struct {
        const char* why;
        int repair;
        std::string type;
        std::string body;
        std::string expected;
    } rows[] = {
        {"KOI8-R under iso-8859-1: Cyrillic by the second opinion", 1, latin1, koi, letter},
        {"Windows-1251 under iso-8859-1 (the mail client's own label) stays", 1, latin1, letter,
         letter},
        {"abbreviations in Windows-1251 under koi8-r stay", 1,
         ContentType("text/plain; charset=koi8-r"), caps, caps},
        {"abbreviations in Windows-1251 under iso-8859-1 stay", 1, latin1, caps, caps},
        {"labels at their word: Windows-1251 under iso-8859-1 is no Latin text, it stays", 0,
         latin1, letter, letter},
    };
    for (const auto& row : rows) {
        ResetOptionsToDefaults();
        SetOption(kRepairCharsetLabels, row.repair);
        Check(row.why, kHeadPlain + row.type, row.body, row.expected,
              row.body == row.expected ? NotTranslated : Ok);
    }
}

// A multipart/alternative message as mailers send it, and the same inside a
// multipart/mixed one beside an attachment and a forwarded message.
TEST_F(BodyPassTest, TheTextPartsOfAMultipartBody) {
    const std::string koi = In("KOI8-R", kLetter);
    const std::string letter = Cp1251(kLetter);
    const std::string html = "<html><body><p>" + kLetter + "</p></body></html>\r\n";
    const std::string alternative =
        "This is a multi-part message in MIME format.\r\n"
        "--=_alt\r\n"
        "Content-Type: text/plain; charset=koi8-r\r\n"
        "Content-Transfer-Encoding: 8bit\r\n"
        "\r\n";
    const std::string htmlHead =
        "\r\n--=_alt\r\n"
        "Content-Type: text/html;\r\n\tcharset=\"utf-8\"\r\n"
        "\r\n";
    const std::string end = "\r\n--=_alt--\r\nepilogue " + koi;
    const std::string head = kHeadPlain + "MIME-Version: 1.0\r\n" +
                             ContentType("multipart/alternative; boundary=\"=_alt\"");
    Check("multipart/alternative", head, alternative + koi + htmlHead + html + end,
          alternative + letter + htmlHead + Cp1251(html) + end, Ok);

    // Signatures and lines that look like boundaries are text.
    const std::string lookalikes =
        In("KOI8-R", "Привет\r\n-- \r\n--=_alt2\r\n--=_alt-x\r\nМария\r\n");
    const std::string mixed =
        "--mix\r\n"
        "Content-Type: multipart/alternative; boundary=\"=_alt\"\r\n"
        "\r\n"
        "--=_alt\r\n"
        "Content-Type: text/plain; charset=koi8-r\r\n"
        "\r\n";
    const std::string attachment =
        "\r\n--=_alt--\r\n"
        "\r\n--mix\r\n"
        "Content-Type: application/octet-stream; name=\"a.bin\"\r\n"
        "\r\n" +
        koi +
        "\r\n--mix\r\n"
        "Content-Type: message/rfc822\r\n"
        "\r\n"
        "From: ivan@example.ru\r\n"
        "Subject: " +
        koi.substr(0, 20) +
        "\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n"
        "\r\n";
    const std::string noHeader = "\r\n--mix\r\n\r\n";
    const std::string last = "\r\n--mix--\r\n";
    Check("nested parts", kHeadPlain + ContentType("multipart/mixed; boundary=mix"),
          mixed + lookalikes + attachment + kLetter + noHeader + In("CP866", kLetter) + last,
          mixed + Cp1251("Привет\r\n-- \r\n--=_alt2\r\n--=_alt-x\r\nМария\r\n") + attachment +
              letter + noHeader + letter + last,
          Ok);

    // A last part that runs to the end of the file, with no close delimiter: more than a
    // line piece after the header lines, so that the header pass has not yet read to the
    // file's end when the body pass starts.
    std::string longer;
    for (int i = 0; i < 10; ++i) {
        longer += kLetter;
    }
    Check("the last part to the end of the file",
          kHeadPlain + ContentType("multipart/mixed; boundary=mix"),
          "--mix\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\n" + In("KOI8-R", longer),
          "--mix\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\n" + Cp1251(longer), Ok);
    Check("a body of a few kilobytes", kHeadPlain + ContentType("text/plain; charset=utf-8"),
          longer, Cp1251(longer), Ok);

    // After the close delimiter everything is epilogue, a line like a delimiter too.
    const std::string epilogue = "--mix\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\n" + koi;
    Check("an epilogue that repeats a delimiter",
          kHeadPlain + ContentType("multipart/mixed; boundary=mix"),
          "--mix\r\n\r\n" + koi + "\r\n--mix--\r\n" + epilogue,
          "--mix\r\n\r\n" + letter + "\r\n--mix--\r\n" + epilogue, Ok);

    // A boundary that is not the message's opens nothing; without one a multipart is no text.
    Check("a multipart without its boundary", kHeadPlain + ContentType("multipart/mixed"), koi, koi,
          NotTranslated);
}

// `levels` multiparts, each the first part of the one around it, the innermost holding a
// KOI8-R text: the message's Content-Type, its body, and the body as it must come out.
struct Nested {
    std::string type;
    std::string body;
    std::string expected;
};

Nested NestedMultiparts(int levels, const std::string& text, const std::string& translated) {
    std::string open;
    std::string close;
    for (int level = 1; level < levels; ++level) {
        const std::string b = "b" + std::to_string(level);
        open += "--" + b + "\r\n" +
                ContentType("multipart/mixed; boundary=b" + std::to_string(level + 1)) + "\r\n";
        close = "\r\n--" + b + "--\r\n" + close;
    }
    const std::string b = "b" + std::to_string(levels);
    const std::string part = "--" + b + "\r\n" + ContentType("text/plain; charset=koi8-r") + "\r\n";
    const std::string end = "\r\n--" + b + "--\r\n" + close;
    return {ContentType("multipart/mixed; boundary=b1"), open + part + text + end,
            open + part + translated + end};
}

// The fixed room of the MIME reader on each side of its edge: the multiparts open at once,
// and how long a boundary line may be.
TEST_F(BodyPassTest, TheMimeLimitsOnEachSideOfTheirEdge) {
    const std::string koi = In("KOI8-R", kLetter);
    const std::string letter = Cp1251(kLetter);
    const Nested deepest = NestedMultiparts(kMimeDepth, koi, letter);
    const Nested deeper = NestedMultiparts(kMimeDepth + 1, koi, koi);
    // A delimiter line with blanks after it, its line feed the 1024th byte of the line (and
    // the 1025th); after it an attachment, whose bytes stay only when the line counts.
    const auto parts = [&](std::size_t blanks, const std::string& first,
                           const std::string& second) {
        return "--p\r\n" + ContentType("text/plain; charset=koi8-r") + "\r\n" + first + "\r\n--p" +
               std::string(blanks, ' ') + "\r\n" + ContentType("application/octet-stream") +
               "\r\n" + second + "\r\n--p--\r\n";
    };
    const std::size_t blanks = 1024 - std::strlen("--p\r\n");
    const std::string multipart = ContentType("multipart/mixed; boundary=p");
    const struct {
        const char* why;
        std::string type;
        std::string body;
        std::string expected;
    } rows[] = {
        {"the deepest multipart opened", deepest.type, deepest.body, deepest.expected},
        {"one deeper is copied as it is", deeper.type, deeper.body, deeper.expected},
        {"the longest boundary line", multipart, parts(blanks, koi, koi),
         parts(blanks, letter, koi)},
        {"a byte longer is text", multipart, parts(blanks + 1, koi, koi),
         parts(blanks + 1, letter, letter)},
    };
    for (const auto& row : rows) {
        Check(row.why, kHeadPlain + row.type, row.body, row.expected,
              row.body == row.expected ? NotTranslated : Ok);
    }
}

TEST_F(BodyPassTest, TheHostsRawHeaderBlockFirst) {
    const std::string koi = In("KOI8-R", kLetter);
    // The file says nothing of the body; the host's block says koi8-r.
    char raw[] = "From: maria@example.ru\r\nContent-Type: text/plain; charset=koi8-r\r\n";
    HeaderFields headers{28, nullptr, nullptr, nullptr, nullptr, nullptr, raw};
    const std::string message = kHeadPlain + ContentType("application/octet-stream") + "\r\n" + koi;
    const Translation t = Run(message, &headers);
    EXPECT_EQ(t.result, Ok);
    EXPECT_EQ(t.output,
              kHeadPlain + ContentType("application/octet-stream") + "\r\n" + Cp1251(kLetter));
}

// Bodies longer than the pass's input block, each shifted by a few bytes so that a
// character, a line end and a boundary line come to lie across the blocks' edges.
TEST_F(BodyPassTest, LongBodiesAcrossBlocks) {
    std::string prose;
    while (prose.size() < 2 * kStreamBlockSize + 4096) {
        prose += kLetter;
        prose += kUkrainian;
    }
    const std::string prose1251 = Cp1251(prose);
    for (std::size_t shift = 0; shift < 4; ++shift) {
        const std::string pad(shift, 'x');
        SCOPED_TRACE(shift);
        for (const char* charset : {"UTF-8", "KOI8-U"}) {
            const std::string head =
                kHeadPlain + ContentType(std::string("text/plain; charset=") + charset);
            const Translation t = Run(head + "\r\n" + pad + In(charset, prose));
            EXPECT_EQ(t.result, Ok);
            EXPECT_EQ(FirstDifference(t.output, head + "\r\n" + pad + prose1251), "the same")
                << charset;
        }
        // A text part after a long attachment, its boundary line across the first block's end.
        const std::string head = kHeadPlain + ContentType("multipart/mixed; boundary=\"b\"");
        const std::string start = "--b\r\nContent-Type: application/octet-stream\r\n\r\n";
        const std::size_t before = head.size() + 2 + start.size();
        const std::string attachment(kStreamBlockSize - before - 3 + shift, 'A');
        const std::string text = "\r\n--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
        const Translation t =
            Run(head + "\r\n" + start + attachment + text + prose + "\r\n--b--\r\n");
        EXPECT_EQ(t.result, Ok);
        EXPECT_EQ(FirstDifference(t.output, head + "\r\n" + start + attachment + text + prose1251 +
                                                "\r\n--b--\r\n"),
                  "the same");
    }
}

}  // namespace
