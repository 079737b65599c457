// Translator 2 with LabelOutgoingText: the labels of what the mail client sends made to
// tell the truth, every other byte as the stamp alone writes it. What a recipient's
// mailer reads of such output is checked by tests/recipient (Python's email, GMime);
// here the exact bytes of each rule, and the edges of the pass.

#include "tests/support/word_encoders.h"
#include "tests/support/encoded_text.h"
#include "tests/support/translate_files.h"
#include "translate/message_stream.h"

namespace {

// The stamp as one whole header line with its own CR LF, so it can be put in front of a message's
// empty line without touching the fields before it.
const std::string kStamp = "X-Larkspindle-Plugin-Info: v2.03.00\r\n";

// The literals here are UTF-8, and this gives the bytes a message holds in their place, one for
// each Cyrillic letter: "ё" becomes the single byte B8.
std::string Cp1251(const std::string& utf8) {
    return Encoded("CP1251", utf8);
}

// The same for the German samples. Their 8-bit bytes are letters in Windows-1251 too (FC is "ü"
// here and "ь" there), so the bytes alone don't rule out either charset.
std::string Latin1(const std::string& utf8) {
    return Encoded("ISO-8859-1", utf8);
}

// Makes one word however long `bytes` is and never folds, so it serves as an expected value only
// where the text fits into a single word on its line.
std::string BWord(const char* charset, const std::string& bytes) {
    return std::string("=?") + charset + "?B?" + EncodeB(bytes) + "?=";
}

// The mail client's own word: "=XX" for every byte but letters and digits.
std::string ClientWord(const std::string& bytes) {
    std::string q = EncodeQ(bytes);
    // `i` isn't moved on after a replacement: the "=20" written there holds no underscore, so the
    // next search from the same place goes past it, and the loop ends when none is left.
    for (std::size_t i = 0; (i = q.find('_', i)) != std::string::npos;) {
        q.replace(i, 1, "=20");
    }
    return "=?iso-8859-1?Q?" + q + "?=";
}

// The client's word under the label it should have had.
std::string Relabelled(const std::string& word) {
    // Cuts the 12 characters "=?iso-8859-1" and keeps the rest from "?Q?" on, so the encoded text
    // stays as it was and the word grows by two characters. The word has to begin with exactly
    // that label, as those of ClientWord do.
    return "=?windows-1251" + word.substr(sizeof "=?iso-8859-1" - 1);
}

// Each test writes a message to the input file, runs the outgoing translator over it and compares
// the whole output. Options set within a test stay in force for its later runs.
class OutgoingLabelsTest : public MessageFileTest {
protected:
    // Besides the output, every run checks that the translation succeeds, hands back neither a
    // message nor a content type, and leaves the input file as it was. These are EXPECT checks, so
    // a failed one still lets the caller compare the output.
    std::string Run(const std::string& in) {
        Input(in);
        const Translation t =
            Translate(kOutgoingTranslator, kContextOutgoing, input_, Path("out.msg"));
        EXPECT_EQ(t.result, Ok);
        EXPECT_EQ(t.message, nullptr);
        EXPECT_EQ(t.contentType, nullptr);
        ExpectInputUnchanged();
        return t.output;
    }

    // What the stamp alone makes of a message with CR LF line ends.
    static std::string Stamped(const std::string& message) {
        // `end + 2` keeps the CR LF of the last field, so the stamp lands between that field and
        // the empty line: "Subject: a\r\n\r\nb" becomes "Subject: a\r\n", the stamp, "\r\nb". The
        // message must have an empty line, since with npos the sum would wrap round to 1.
        const std::size_t end = message.find("\r\n\r\n");
        return message.substr(0, end + 2) + kStamp + message.substr(end + 2);
    }

    // One case: `why` names it in a failure report, `in` is the whole message, and `out` is the
    // whole expected output, stamp included.
    struct Row {
        const char* why;
        std::string in;
        std::string out;
    };

    // A row that fails doesn't stop the ones after it, and the trace tells which row a failure
    // belongs to. All the rows run under the options in force at the call.
    void CheckRows(const Row* rows, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(rows[i].why);
            EXPECT_EQ(Run(rows[i].in), rows[i].out);
        }
    }
};

// Long enough that its word just fits after "Subject: " under the client's label and no longer
// does under the longer one; the folding test asserts both, so a change of this text can break it.
const std::string kPrivet = "Привет, как дела?";
const std::string kName = "Иван Петров";
const std::string kBody = "Привет! Посылаю отчёт за март.\r\n\r\nДо встречи.\r\n";

// The client's labels call this text Western, so "Привет", the bytes CF F0 E8 E2 E5 F2, would be
// read as "Ïðèâåò". The label has to change while the body's bytes stay.
TEST_F(OutgoingLabelsTest, CyrillicUnderTheClientsLatinLabelsIsRelabelled) {
    const std::string body = Cp1251(kBody);
    const std::string ct = "Content-Type: text/plain; charset=";
    // Only the charset's value is replaced: its quotes, the parameters after it and the folding
    // before it stay. Fields that are added go before the stamp. The last row has an ASCII body
    // and no Content-Type, and none is added for it.
    const Row rows[] = {
        {"a body labelled iso-8859-1, quoted", ct + "\"iso-8859-1\"\r\n\r\n" + body,
         ct + "\"windows-1251\"\r\n" + kStamp + "\r\n" + body},
        {"windows-1252, in another case", ct + "WINDOWS-1252; format=flowed\r\n\r\n" + body,
         ct + "windows-1251; format=flowed\r\n" + kStamp + "\r\n" + body},
        {"us-ascii, folded onto a line of its own",
         "Content-Type: text/plain;\r\n\tcharset=us-ascii\r\n\r\n" + body,
         "Content-Type: text/plain;\r\n\tcharset=windows-1251\r\n" + kStamp + "\r\n" + body},
        {"no charset: one is added", "Content-Type: text/plain\r\n\r\n" + body,
         "Content-Type: text/plain; charset=windows-1251\r\n" + kStamp + "\r\n" + body},
        {"no Content-Type: the fields a reader needs are added", "Subject: a\r\n\r\n" + body,
         "Subject: a\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=windows-1251\r\n" +
             kStamp + "\r\n" + body},
        {"quoted-printable: undone for the check only, the body as it was",
         ct + "iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
              "=CF=F0=E8=E2=E5=F2, =EA=E0=EA =E4=E5=EB=E0?=\r\n =F2=FB?\r\n",
         ct + "windows-1251\r\nContent-Transfer-Encoding: quoted-printable\r\n" + kStamp +
             "\r\n=CF=F0=E8=E2=E5=F2, =EA=E0=EA =E4=E5=EB=E0?=\r\n =F2=FB?\r\n"},
        {"base64 likewise",
         ct + "iso-8859-1\r\nContent-Transfer-Encoding: base64\r\n\r\n" + EncodeB(body) + "\r\n",
         ct + "windows-1251\r\nContent-Transfer-Encoding: base64\r\n" + kStamp + "\r\n" +
             EncodeB(body) + "\r\n"},
        {"the client's words in the Subject and a display name",
         "From: " + ClientWord(Cp1251(kName)) +
             " <ivan@example.ru>\r\nSubject: " + ClientWord(Cp1251("Привет!")) + "\r\n\r\nbody\r\n",
         "From: " + Relabelled(ClientWord(Cp1251(kName))) + " <ivan@example.ru>\r\nSubject: " +
             Relabelled(ClientWord(Cp1251("Привет!"))) + "\r\n" + kStamp + "\r\nbody\r\n"},
    };
    CheckRows(rows, std::size(rows));
}

// The other side of the rule: a label that already fits its text must come through untouched, so
// these rows expect what the stamp alone makes. The exception is German text under us-ascii, which
// can't cover its 8-bit bytes and becomes iso-8859-1.
TEST_F(OutgoingLabelsTest, LatinTextAndOtherLabelsStay) {
    const std::string german = Latin1("Grüße aus München, schöne Tage für euch.\r\n");
    const std::string ct = "Content-Type: text/plain; charset=iso-8859-1\r\n";
    const std::string words = "Subject: " + ClientWord(Latin1("Grüße aus München")) + "\r\n";
    const std::string koi8 = "Content-Type: text/plain; charset=koi8-r\r\n\r\n" +
                             Encoded("KOI8-R", "Привет, как дела?\r\n");
    const std::string cp1251 =
        "Content-Type: text/plain; charset=windows-1251\r\n\r\n" + Cp1251(kBody);
    // `ct` ends with the CR LF of its own line, so the "\r\n" after it is the empty line that
    // Stamped looks for.
    const std::string latinBody = ct + "\r\n" + german;
    const std::string latinWords = words + ct + "\r\n" + german;
    const Row rows[] = {
        {"a Latin-1 body", latinBody, Stamped(latinBody)},
        {"Latin-1 words", latinWords, Stamped(latinWords)},
        {"a label of the sender's own, even a wrong one", koi8, Stamped(koi8)},
        {"Windows-1251 labelled so", cp1251, Stamped(cp1251)},
        {"a Latin-1 body under us-ascii gets its own label",
         "Content-Type: text/plain; charset=us-ascii\r\n\r\n" + german,
         "Content-Type: text/plain; charset=iso-8859-1\r\n" + kStamp + "\r\n" + german},
    };
    CheckRows(rows, std::size(rows));
}

// Header fields may not carry raw 8-bit text, so it is put into encoded words, but only where
// words are allowed: in plain text, display names and comments, not in addresses or message
// identifiers.
TEST_F(OutgoingLabelsTest, RawHeaderTextBecomesEncodedWords) {
    const std::string subject = Cp1251("Отчёт за март");
    const std::string name = Cp1251(kName);
    // In a Subject only the 8-bit words are encoded, so "Re:" stays readable; in a display name
    // the whole phrase goes into one word, "Dr" included. A quoted name loses its quotes, as a
    // word may not stand inside them, and its comma is hidden in the base64. In the last row the
    // blank is encoded because readers drop blanks between two neighbouring words; the plain one
    // left outside only separates them.
    const Row rows[] = {
        {"a raw Subject", "Subject: " + subject + "\r\n\r\nb",
         "Subject: " + BWord("windows-1251", subject) + "\r\n" + kStamp + "\r\nb"},
        {"its ASCII words stay as they are", "Subject: Re: " + subject + " (2)\r\n\r\nb",
         "Subject: Re: " + BWord("windows-1251", subject) + " (2)\r\n" + kStamp + "\r\nb"},
        {"a raw Latin-1 Subject: iso-8859-1", "Subject: " + Latin1("Grüße") + "\r\n\r\nb",
         "Subject: " + BWord("iso-8859-1", Latin1("Grüße")) + "\r\n" + kStamp + "\r\nb"},
        {"raw UTF-8: utf-8", "Subject: Привет\r\n\r\nb",
         "Subject: " + BWord("utf-8", "Привет") + "\r\n" + kStamp + "\r\nb"},
        {"a display name, the address left alone", "To: " + name + " <ivan@example.ru>\r\n\r\nb",
         "To: " + BWord("windows-1251", name) + " <ivan@example.ru>\r\n" + kStamp + "\r\nb"},
        {"a quoted display name becomes a phrase of words",
         "To: \"" + Cp1251("Петров, Иван") + "\" <p@x.ru>, a@b.c\r\n\r\nb",
         "To: " + BWord("windows-1251", Cp1251("Петров, Иван")) + " <p@x.ru>, a@b.c\r\n" + kStamp +
             "\r\nb"},
        {"ASCII words of a display name go into its word",
         "From: Dr " + name + " <ivan@example.ru>\r\n\r\nb",
         "From: " + BWord("windows-1251", "Dr " + name) + " <ivan@example.ru>\r\n" + kStamp +
             "\r\nb"},
        {"a group's name and a comment",
         "To: " + Cp1251("Друзья") + ": a@b.c (" + Cp1251("Аня") + ");\r\n\r\nb",
         "To: " + BWord("windows-1251", Cp1251("Друзья")) + ": a@b.c (" +
             BWord("windows-1251", Cp1251("Аня")) + ");\r\n" + kStamp + "\r\nb"},
        {"an address of 8-bit bytes is no text: it stays",
         "To: " + Cp1251("иван") + "@example.ru\r\n\r\nb",
         "To: " + Cp1251("иван") + "@example.ru\r\n" + kStamp + "\r\nb"},
        {"structured fields stay", "Message-ID: <" + subject + "@x>\r\n\r\nb",
         "Message-ID: <" + subject + "@x>\r\n" + kStamp + "\r\nb"},
        {"a blank between a word and raw text goes into the new word",
         "Subject: " + ClientWord(Cp1251("Отчёт")) + " " + Cp1251("за март") + "\r\n\r\nb",
         "Subject: " + Relabelled(ClientWord(Cp1251("Отчёт"))) + " " +
             BWord("windows-1251", Cp1251(" за март")) + "\r\n" + kStamp + "\r\nb"},
    };
    CheckRows(rows, std::size(rows));
}

// Every line of `text` (CR LF separated) is at most `limit` characters.
void ExpectLinesWithin(const std::string& text, std::size_t limit) {
    // The CR LF isn't counted in the length. A last line without one ends at the text's end, and
    // `start` then passes the size, which ends the loop.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end;
        EXPECT_LE(end - start, limit) << text.substr(start, end - start);
        start = end + 2;
    }
}

TEST_F(OutgoingLabelsTest, LongTextIsFoldedWithinTheLine) {
    // 84 bytes, which make 112 base64 characters: too many for one line of 78 even without the
    // field's name and the label, so at least one fold is certain.
    const std::string subject = Cp1251(
        "Приглашение на конференцию «Почта и кодировки» в Новосибирске, двенадцатого сентября");
    const std::string out = Run("Subject: " + subject + "\r\n\r\nb");
    ExpectLinesWithin(out, 78);
    // A fold must begin the next line with a blank, or a reader would take that line for a new
    // field; the word after it is complete, with its own charset.
    EXPECT_NE(out.find("\r\n =?windows-1251?B?"), std::string::npos) << out;
    // A relabelled word whose line would pass 78 is cut between its encoded characters.
    const std::string word = ClientWord(Cp1251(kPrivet));
    // The 9 is the length of "Subject: ". The client's word has 68 characters, so its line has 77;
    // the new label adds two and makes it 79, one past the limit. The two assertions keep the
    // sample on this edge, without which the cut wouldn't be tested.
    ASSERT_LE(9 + word.size(), 78U);
    ASSERT_GT(9 + Relabelled(word).size(), 78U);
    const std::string relabelled = Run("Subject: " + word + "\r\n\r\nb");
    ExpectLinesWithin(relabelled, 78);
    std::string texts;  // the encoded text of every word, in order
    for (std::size_t at = 0;
         (at = relabelled.find("=?windows-1251?Q?", at)) != std::string::npos;) {
        // 17 is the length of "=?windows-1251?Q?". From there the next "?=" is the word's end,
        // since a question mark in the text itself is written as "=3F".
        at += 17;
        texts += relabelled.substr(at, relabelled.find("?=", at) - at);
    }
    // The client's prefix takes 15 characters and the closing "?=" two more. Equal texts mean that
    // the cut lost, doubled and re-encoded nothing.
    EXPECT_EQ(texts, word.substr(15, word.size() - 17));
}

// The two fields carry the name in different ways: `name` as an encoded word inside quotes,
// `filename` in the percent form that names its charset in front. Both parameters move to a folded
// line of their own.
TEST_F(OutgoingLabelsTest, AttachmentNamesGetBothForms) {
    const std::string name = Cp1251("Отчёт за март.doc");
    const std::string part = "Content-Type: application/msword; name=\"" + name +
                             "\"\r\nContent-Disposition: attachment; filename=\"" + name + "\"\r\n";
    const std::string out = Run("Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n" +
                                part + "\r\nAAAA\r\n--b--\r\n");
    // The stamp goes into the message's own header block, while the changed names are in the
    // part's. The letters ".doc" stay plain in the percent form, and a blank becomes %20.
    EXPECT_EQ(out, "Content-Type: multipart/mixed; boundary=\"b\"\r\n" + kStamp +
                       "\r\n--b\r\nContent-Type: application/msword;\r\n name=\"" +
                       BWord("windows-1251", name) +
                       "\"\r\nContent-Disposition: attachment;\r\n"
                       " filename*=windows-1251''%CE%F2%F7%B8%F2%20%E7%E0%20%EC%E0%F0%F2.doc\r\n"
                       "\r\nAAAA\r\n--b--\r\n");

    // A long name: continuations, each line within 78, cut between %XX.
    const std::string longName =
        Cp1251("Отчёт о работе всех филиалов и подразделений за первый квартал.doc");
    const std::string longOut =
        Run("Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
            "Content-Disposition: attachment; filename=\"" +
            longName + "\"\r\n\r\nAAAA\r\n--b--\r\n");
    ExpectLinesWithin(longOut, 78);
    std::string joined;
    // The sections are looked up by number, not by place, and the first number not found ends the
    // loop. At least two must have been seen, or the name wasn't split at all. The "*=" after the
    // number keeps section 1 from matching section 10.
    for (int n = 0;; ++n) {
        const std::string head = " filename*" + std::to_string(n) + "*=";
        const std::size_t at = longOut.find(head);
        if (at == std::string::npos) {
            EXPECT_GE(n, 2);
            break;
        }
        const std::size_t start = at + head.size();
        // A section's value ends at the semicolon before the next one or at the line's end;
        // neither can be part of the value, where such bytes are written as %XX.
        joined += longOut.substr(start, longOut.find_first_of(";\r", start) - start);
    }
    // The charset and the empty language between the two quotes stand once, at the front of the
    // first section; later sections carry text only.
    std::string percent = "windows-1251''";
    for (const char c : longName) {
        // Without the cast a Cyrillic byte could be negative, which isalnum doesn't allow and
        // which would print as more than two hex digits.
        const auto b = static_cast<unsigned char>(c);
        // Room for "%", two digits and the closing zero, as for "%CE".
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", b);
        // Letters, digits and the dot stay as they are. The test for b < 0x80 keeps out 8-bit
        // bytes that a locale might count as letters.
        percent += std::isalnum(b) && b < 0x80 ? std::string(1, c) : c == '.' ? "." : hex;
    }
    EXPECT_EQ(joined, percent);

    // Names already encoded, in either form, and ASCII names stay.
    const std::string encoded =
        "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
        "Content-Type: text/plain; name=\"=?koi8-r?B?8tXT?=.txt\"\r\n"
        "Content-Disposition: attachment; filename*=utf-8''%D0%9F.txt\r\n"
        "\r\nx\r\n--b\r\nContent-Disposition: attachment; filename=a.doc\r\n"
        "\r\nAAAA\r\n--b--\r\n";
    // The charset of a name that is already encoded is the sender's choice, so even koi8-r is
    // kept. Only the stamp is added, before the first empty line, which ends the message's own
    // header block.
    EXPECT_EQ(Run(encoded), Stamped(encoded));
}

// One message holds Russian and German parts under the same label, so a decision made once for the
// whole message would get one of them wrong.
TEST_F(OutgoingLabelsTest, EachPartOfAMultipartBodyIsReadOnItsOwn) {
    const std::string russian = Cp1251(kBody);
    const std::string german = Latin1("Grüße aus München, schöne Tage für euch.\r\n");
    const std::string ct = "Content-Type: text/plain; charset=iso-8859-1\r\n";
    const std::string in =
        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
        "preamble\r\n--outer\r\nContent-Type: multipart/alternative; boundary=inner\r\n\r\n"
        "--inner\r\n" +
        ct + "\r\n" + russian +
        "\r\n--inner\r\n"
        "Content-Type: text/html; charset=iso-8859-1\r\n\r\n<p>" +
        russian +
        "</p>\r\n--inner--\r\n"
        "\r\n--outer\r\n" +
        ct + "Content-Disposition: attachment; filename=de.txt\r\n\r\n" + german +
        "\r\n--outer\r\n\r\n" + russian +
        "\r\n--outer\r\nContent-Type: message/rfc822\r\n\r\nSubject: " + Cp1251("Привет") +
        "\r\n\r\n" + russian + "\r\n--outer--\r\nepilogue\r\n";
    const std::string out = Run(in);
    // The expected output is the input with only the intended places changed, so every other byte,
    // the preamble, the delimiters and the epilogue among them, is checked to be as it was.
    std::string want = in;
    // Changes the first match only, and a text that isn't found fails the test. The ASSERT leaves
    // just the lambda, so the later replacements still run.
    const auto replace = [&want](const std::string& from, const std::string& to) {
        const std::size_t at = want.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        want.replace(at, from.size(), to);
    };
    // The Russian parts relabelled, the German one kept; a part without headers gets a
    // type; a message inside is not a header block of this one.
    replace("charset=iso-8859-1", "charset=windows-1251");
    // The same call again reaches the second label, that of the HTML part, because the first one
    // no longer matches. A third call would hit the German part, which has to keep its label.
    replace("charset=iso-8859-1", "charset=windows-1251");
    // A delimiter followed at once by an empty line occurs only at the part without headers; the
    // other parts have a Content-Type there.
    replace("\r\n--outer\r\n\r\n",
            "\r\n--outer\r\nContent-Type: text/plain; charset=windows-1251\r\n\r\n");
    // The preamble marks the end of the message's own header block, where the stamp belongs.
    replace("\r\n\r\npreamble", "\r\n" + kStamp + "\r\npreamble");
    EXPECT_EQ(out, want);
}

// The room the pass reads in, on each side of its edges: how long a header block may be
// to be read ahead, how deep multiparts are opened, how long a boundary may be. Past
// each, the message is copied with the stamp alone.
TEST_F(OutgoingLabelsTest, TheLimitsOfThePassOnEachSideOfTheirEdge) {
    const std::string ct = "Content-Type: text/plain; charset=iso-8859-1\r\n";
    const std::string body = Cp1251(kBody);
    // A header block of `length` bytes up to its empty line.
    const auto longBlock = [&](std::size_t length) {
        // `length` counts the padding field with its CR LF, the Subject and the Content-Type, but
        // not the empty line after them, so the number of x's is what is left over. It must be
        // larger than those fixed pieces, or the subtraction wraps.
        const std::string rest = "Subject: " + Cp1251("Привет") + "\r\n" + ct;
        const std::string pad = "X-Long: ";
        return pad + std::string(length - pad.size() - 2 - rest.size(), 'x') + "\r\n" + rest +
               "\r\n" + body;
    };
    // `levels` multiparts, each the first part of the one around it, the innermost holding
    // the Russian text under the client's label; its boundary `boundary` letters long.
    const auto nested = [&](int levels, std::size_t boundary) {
        // The names are equally long and differ in their last character alone, the level's digit,
        // so the boundary's length holds at every level. One digit is enough up to nine levels.
        const auto name = [boundary](int level) {
            return std::string(boundary - 1, 'b') + static_cast<char>('0' + level);
        };
        std::string message = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" +
                              name(1) + "\"\r\n\r\n";
        for (int level = 1; level < levels; ++level) {
            message += "--" + name(level) + "\r\nContent-Type: multipart/mixed; boundary=\"" +
                       name(level + 1) + "\"\r\n\r\n";
        }
        message += "--" + name(levels) + "\r\n" + ct + "\r\n" + body;
        // The closing delimiters run from the innermost level outwards, as each multipart has to
        // end inside the one around it.
        for (int level = levels; level >= 1; --level) {
            message += "\r\n--" + name(level) + "--\r\n";
        }
        return message;
    };
    // A body whose Russian text ends where the weighed content ends, or starts there.
    const auto lateText = [&](std::size_t at) {
        std::string pad;
        // Adds lines of 78 bytes until there are at least `at`, so the resize below can only
        // shorten. With the last CR LF the padding is exactly `at` bytes, and the Russian text
        // starts at that offset of the body.
        while (pad.size() < at) {
            pad += std::string(76, 'a') + "\r\n";
        }
        pad.resize(at - 2);
        pad += "\r\n";
        return "MIME-Version: 1.0\r\n" + ct + "\r\n" + pad + body;
    };
    // The rows come in pairs, one at the limit and the next just past it. `labelled` tells whether
    // the pass may change labels or must leave all but the stamp alone.
    const struct {
        const char* why;
        std::string in;
        bool labelled;
    } rows[] = {
        {"text that ends with the weighed content", lateText(kLookAhead / 2 - body.size()), true},
        {"text that starts after it", lateText(kLookAhead / 2), false},
        {"a header block as long as may be read ahead", longBlock(kLookAhead / 2), true},
        {"a byte longer", longBlock(kLookAhead / 2 + 1), false},
        {"the deepest multipart opened", nested(8, 8), true},
        {"one deeper", nested(9, 8), false},
        {"the longest boundary", nested(2, 200), true},
        {"a letter longer", nested(2, 201), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        std::string want = Stamped(row.in);
        if (row.labelled) {
            // Ten is the length of "iso-8859-1". The label stands once in each message, in the
            // field that describes the Russian text.
            want.replace(want.rfind("iso-8859-1"), 10, "windows-1251");
            if (want.find("Subject: ") != std::string::npos) {
                // Nine characters of "Subject: ", then the six raw bytes of "Привет". Only the
                // rows with a long header block have such a field; past the limit it stays raw,
                // along with the label.
                const std::size_t at = want.find("Subject: ") + 9;
                want.replace(at, 6, BWord("windows-1251", Cp1251("Привет")));
            }
        }
        // Compared with == inside EXPECT_TRUE, so that a failure prints the flag and not two very
        // long messages.
        EXPECT_TRUE(Run(row.in) == want) << "labelled: " << row.labelled;
    }
}

TEST_F(OutgoingLabelsTest, ASignedBodyIsLeftAsItIs) {
    // Its first part's header lines are signed with it: only the message's own header
    // block is labelled.
    const std::string signedBody =
        "--s\r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\n" + Cp1251(kBody) +
        "\r\n--s\r\nContent-Type: application/pgp-signature\r\n\r\nsig\r\n--s--\r\n";
    // Both kinds are tried because an encrypted body must be passed on unchanged as well, even if
    // its first part looks like text under a wrong label.
    for (const char* type : {"signed; protocol=\"application/pgp-signature\"", "encrypted"}) {
        SCOPED_TRACE(type);
        const std::string head =
            std::string("Content-Type: multipart/") + type + "; boundary=s\r\nSubject: ";
        // The raw Subject is encoded while the Cyrillic part below it keeps its iso-8859-1 label:
        // changing that line would make the signature fail.
        EXPECT_EQ(
            Run(head + Cp1251("Привет") + "\r\n\r\n" + signedBody),
            head + BWord("windows-1251", Cp1251("Привет")) + "\r\n" + kStamp + "\r\n" + signedBody);
    }
}

// The steps depend on their order, since each option keeps its value until it is set again; a step
// moved elsewhere would run under other switches.
TEST_F(OutgoingLabelsTest, TheSwitchesAndTheEdgesOfThePass) {
    // It has something for each rule to change, a raw name, a client's word and a wrong body
    // label, so an output equal to the stamped input shows that none of them ran.
    const std::string message =
        "From: " + Cp1251(kName) + " <a@b.c>\r\nSubject: " + ClientWord(Cp1251(kPrivet)) +
        "\r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\n" + Cp1251(kBody);
    // Off: the stamp alone, byte for byte.
    SetOption(kLabelOutgoingText, 0);
    EXPECT_EQ(Run(message), Stamped(message));
    // Without the stamp: the labels alone, every other byte as it is (a bare line feed
    // too); with it, the header's bare line feeds become CR LF as the stamp writes them.
    SetOption(kLabelOutgoingText, 1);
    SetOption(kAppendPluginVersion, 0);
    // Has a bare line feed in the header and another in the body, to show which of them a run
    // rewrites.
    const std::string bare = "X-Bare: a\nSubject: " + Cp1251("Привет") + "\r\n\r\nb\n";
    EXPECT_EQ(Run(bare),
              "X-Bare: a\nSubject: " + BWord("windows-1251", Cp1251("Привет")) + "\r\n\r\nb\n");
    SetOption(kAppendPluginVersion, 1);
    // The same input with the stamp back on: the header's line feed is now CR LF, while the one
    // after "b" in the body is kept.
    EXPECT_EQ(Run(bare), "X-Bare: a\r\nSubject: " + BWord("windows-1251", Cp1251("Привет")) +
                             "\r\n" + kStamp + "\r\nb\n");
    // Active off: a copy.
    SetOption(kActive, 0);
    // Both other options are on at this point, so this shows that kActive overrules them: neither
    // stamp nor labels are written.
    EXPECT_EQ(Run(message), message);
    SetOption(kActive, 1);
    // A header block too long to read ahead gets the stamp alone.
    const std::string huge = "X-Long: " + std::string(300 * 1024, 'x') + "\r\n" + message;
    // The From, Subject and body label that `message` brings along stay wrong too: the limit turns
    // off labelling for the whole message, not just for the long field.
    EXPECT_EQ(Run(huge), Stamped(huge));
    // No empty line: the whole file is header lines, labelled, with no stamp.
    EXPECT_EQ(Run("Subject: " + Cp1251("Привет")),
              "Subject: " + BWord("windows-1251", Cp1251("Привет")));
    // A body far longer than the input block, after a multipart's delimiters cut by it.
    std::string big =
        "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
        "Content-Disposition: attachment; filename=x.bin\r\n\r\n";
    // Each line is 78 bytes, and the filler runs to at least three blocks, so the second part's
    // header can't be in the first block read. It ends with CR LF, which puts the next delimiter
    // at the start of a line.
    while (big.size() < 3 * kStreamBlockSize) {
        big += std::string(75, 'Q') + "-\r\n";
    }
    big += "--b\r\n" + std::string("Content-Type: text/plain; charset=iso-8859-1\r\n\r\n") +
           Cp1251(kBody) + "\r\n--b--\r\n";
    std::string bigWant = Stamped(big);
    // The label to change is in the last part, after all the filler, so the expected output holds
    // only if the pass still follows the parts that far into the body.
    bigWant.replace(bigWant.rfind("iso-8859-1"), 10, "windows-1251");
    EXPECT_TRUE(Run(big) == bigWant);
}

}  // namespace
