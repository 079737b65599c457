// Every switch beside its neighbours: each message of a small set under each on/off
// combination of every two of a list of options (the others at their defaults), with what
// each cell must show. Three tables: the header block's switches, the body's (TranslateBody
// and the options it shares with the header block) and the outgoing translator's. The
// incoming cells hold the translated file and the subject box, the host giving the Subject
// and the raw header block as the mail client does. A switch that acts where it must not,
// or fails to act, changes a cell. The bytes are Python's codecs' or iconv's of the texts
// named in the comments.
#include <bit>
#include <optional>
#include <span>
#include <string>

#include "tests/support/encoded_text.h"
#include "tests/support/scan_helpers.h"
#include "tests/support/translate_files.h"
#include "tests/support/word_encoders.h"

namespace {

// The options varied in the header block's table, each on and off (all are on by default).
constexpr OptionIndex kVaried[] = {
    kIgnoreCharSet,
    kTranslateHeaders,
    kTranslateUtf8,
    kTranslateRawHeaders,
    kRepairCharsetLabels,
    kTranslateLatin,
    kCopyPlainToSubjectWindow,
};

// One combination of a list of options: bit i set while varied[i] is on.
struct Combination {
    std::span<const OptionIndex> varied;
    unsigned bits;
    bool operator()(OptionIndex option) const {
        for (std::size_t i = 0; i < varied.size(); ++i) {
            if (varied[i] == option) {
                return (bits >> i & 1U) != 0;
            }
        }
        ADD_FAILURE() << "not a varied option: " << OptionTable[option].key;
        return false;
    }
};

std::string Describe(const Combination& on) {
    std::string s;
    for (const OptionIndex option : on.varied) {
        s += std::string(s.empty() ? "" : " ") + OptionTable[option].key + "=" +
             (on(option) ? "1" : "0");
    }
    return s;
}

// Every combination of `varied` with at most two of them off their defaults, each set in
// the option table (the others at their defaults, TranslateBody as `body` unless varied)
// before `run` is called with it.
template <typename Run>
void ForEachPair(std::span<const OptionIndex> varied, int body, Run run) {
    unsigned defaults = 0;
    for (std::size_t i = 0; i < varied.size(); ++i) {
        defaults |= OptionOn(varied[i]) ? 1U << i : 0U;
    }
    for (unsigned bits = 0; bits < 1U << varied.size(); ++bits) {
        if (std::popcount(bits ^ defaults) > 2) {
            continue;  // more than two off their defaults
        }
        const Combination on{varied, bits};
        ResetOptionsToDefaults();
        OptionTable[kTranslateBody].value = body;
        for (const OptionIndex option : varied) {
            OptionTable[option].value = on(option) ? 1 : 0;
        }
        if (!run(on)) {
            return;  // enough failed cells shown
        }
    }
}

// What a cell must show.
struct Cell {
    std::string head;                // the translated header block
    std::optional<std::string> box;  // the subject box's text; none: left alone
    // The body is copied as it came in every cell: TranslateBody is off here (the body
    // under these switches is BodyPassTest.TheOptions's).
};

struct Message {
    const char* why;
    std::string head;     // the header block, each line with its CR LF
    std::string subject;  // the host's Subject field
    Cell (*expect)(const Combination& on);
};

// «Встреча выпускников в субботу», «Иван Петров» and «Зустріч випускників у суботу»; the
// Windows-1251 bytes of the first two read as KOI8-R («бЯРПЕВЮ БШОСЯЙМХЙНБ Б ЯСААНРС»,
// «хБЮМ оЕРПНБ»), and
// the KOI8-U bytes of the last through KOI8-R's table (its «і» is box drawing there).
const std::string kMeetingKoi =
    "\xF7\xD3\xD4\xD2\xC5\xDE\xC1 \xD7\xD9\xD0\xD5\xD3\xCB\xCE\xC9\xCB\xCF\xD7 \xD7 "
    "\xD3\xD5\xC2\xC2\xCF\xD4\xD5";
const std::string kMeeting1251 =
    "\xC2\xF1\xF2\xF0\xE5\xF7\xE0 \xE2\xFB\xEF\xF3\xF1\xEA\xED\xE8\xEA\xEE\xE2 \xE2 "
    "\xF1\xF3\xE1\xE1\xEE\xF2\xF3";
const std::string kMeeting1251AsKoi =
    "\xE1\xDF\xD0\xCF\xC5\xC2\xDE \xC1\xD8\xCE\xD1\xDF\xC9\xCC\xD5\xC9\xCD\xC1 \xC1 "
    "\xDF\xD1\xC0\xC0\xCD\xD0\xD1";
const std::string kMeetingKoiB64 = "99PU0sXewSDX2dDV08vOycvP1yDXINPVwsLP1NU=";
const std::string kIvanKoi = "\xE9\xD7\xC1\xCE \xF0\xC5\xD4\xD2\xCF\xD7";
const std::string kIvan1251 = "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2";
const std::string kIvan1251AsKoi = "\xF5\xC1\xDE\xCC \xEE\xC5\xD0\xCF\xCD\xC1";
const std::string kZustrichKoiU =
    "\xFA\xD5\xD3\xD4\xD2\xA6\xDE \xD7\xC9\xD0\xD5\xD3\xCB\xCE\xC9\xCB\xA6\xD7 \xD5 "
    "\xD3\xD5\xC2\xCF\xD4\xD5";
const std::string kZustrich1251 =
    "\xC7\xF3\xF1\xF2\xF0\xB3\xF7 \xE2\xE8\xEF\xF3\xF1\xEA\xED\xE8\xEA\xB3\xE2 \xF3 "
    "\xF1\xF3\xE1\xEE\xF2\xF3";
const std::string kZustrichKoiUAsKoiR =
    "\xC7\xF3\xF1\xF2\xF0\xA6\xF7 \xE2\xE8\xEF\xF3\xF1\xEA\xED\xE8\xEA\xA6\xE2 \xF3 "
    "\xF1\xF3\xE1\xEE\xF2\xF3";
// The same written best fit: KOI8-R's box drawing, where KOI8-U has «і», is no sign of
// Windows-1251.
const std::string kZustrichKoiUAsKoiRFit =
    "\xC7\xF3\xF1\xF2\xF0?\xF7 \xE2\xE8\xEF\xF3\xF1\xEA\xED\xE8\xEA?\xE2 \xF3 "
    "\xF1\xF3\xE1\xEE\xF2\xF3";
// «Jürgen Müller» and «Grüße aus München» in UTF-8 and in Latin-1.
const std::string kJuergenUtf8 = "J\xC3\xBCrgen M\xC3\xBCller";
const std::string kGruesseUtf8 = "Gr\xC3\xBC\xC3\x9F\x65 aus M\xC3\xBCnchen";
const std::string kJuergenLatin1 = "J\xFCrgen M\xFCller";
const std::string kGruesseLatin1 = "Gr\xFC\xDF\x65 aus M\xFCnchen";
// The UTF-8 of those read as Windows-1252 («JÃ¼rgen MÃ¼ller», «GrÃ¼ÃŸe aus MÃ¼nchen»),
// written best fit.
const std::string kJuergenUtf8AsLatin1 = "JA1/4rgen MA1/4ller";
const std::string kGruesseUtf8AsLatin1 = "GrA1/4AYe aus MA1/4nchen";
// «Встреча выпускников, Jürgen» in UTF-8 (as Base64), and in Windows-1251 with best fit
// and without.
const std::string kGreetingB64 = "0JLRgdGC0YDQtdGH0LAg0LLRi9C/0YPRgdC60L3QuNC60L7QsiwgSsO8cmdlbg==";
const std::string kGreetingUtf8 =
    "\xD0\x92\xD1\x81\xD1\x82\xD1\x80\xD0\xB5\xD1\x87\xD0\xB0 \xD0\xB2\xD1\x8B\xD0\xBF\xD1\x83"
    "\xD1\x81\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xBA\xD0\xBE\xD0\xB2, J\xC3\xBCrgen";
const std::string kGreeting1251 =
    "\xC2\xF1\xF2\xF0\xE5\xF7\xE0 \xE2\xFB\xEF\xF3\xF1\xEA\xED\xE8\xEA\xEE\xE2, J";

const std::string kBody = "Body \xF0\xD2\xC9\xD7\xC5\xD4 " + kMeeting1251 + "\r\n";

std::string Head(const std::string& from, const std::string& subject, const char* contentType) {
    return "From: " + from + " <a@example.org>\r\nSubject: " + subject +
           "\r\nContent-Type: " + contentType + "\r\n";
}

constexpr char kKoi8r[] = "text/plain; charset=koi8-r";
constexpr char kLatin1[] = "text/plain; charset=iso-8859-1";
constexpr char kMultipart[] = "multipart/mixed; boundary=\"b\"";

bool TranslatesRaw(const Combination& on) {
    return on(kTranslateRawHeaders) && on(kTranslateHeaders);
}
bool Repairs(const Combination& on) {
    return on(kRepairCharsetLabels) && on(kTranslateHeaders);
}
bool BestFit(const Combination& on) {
    return on(kTranslateLatin) && on(kTranslateHeaders);
}
// A plain subject reaches the box only while it is copied.
std::optional<std::string> Plain(const Combination& on, const std::string& text) {
    return on(kCopyPlainToSubjectWindow) ? std::optional<std::string>(text) : std::nullopt;
}

const Message kMessages[] = {
    {"plain ASCII: nothing changes anywhere", Head("Ivan", "hello", kMultipart), "hello",
     [](const Combination& on) {
         return Cell{Head("Ivan", "hello", kMultipart), Plain(on, "hello")};
     }},
    {"a KOI8-R word: translated while TranslateHeaders is on, decoded either way",
     Head("Ivan", "=?koi8-r?B?" + kMeetingKoiB64 + "?=", kKoi8r),
     "=?koi8-r?B?" + kMeetingKoiB64 + "?=",
     [](const Combination& on) {
         const std::string& text = on(kTranslateHeaders) ? kMeeting1251 : kMeetingKoi;
         return Cell{Head("Ivan", text, kKoi8r), text};
     }},
    {"raw KOI8-R declared koi8-r: the file by TranslateRawHeaders, the box by the charset",
     Head(kIvanKoi, kMeetingKoi, kKoi8r), kMeetingKoi,
     [](const Combination& on) {
         const bool raw = TranslatesRaw(on);
         return Cell{Head(raw ? kIvan1251 : kIvanKoi, raw ? kMeeting1251 : kMeetingKoi, kKoi8r),
                     Plain(on, kMeeting1251)};
     }},
    // These two rest on the second opinion (docs/CHARSET_LABELS.md): another single-byte
    // reading clearly ahead of the label's, which text of four words passes under any of its
    // thresholds (the Latin labels' and abbreviations' rules do not reach a koi8-r label
    // over text in small letters). It reads Windows-1251 bytes under the label; taken at its
    // word, the label reads them as KOI8-R, as it always did.
    {"raw Windows-1251 declared koi8-r: the bytes overrule the label while it is repaired",
     Head(kIvan1251, kMeeting1251, kKoi8r), kMeeting1251,
     [](const Combination& on) {
         const bool wrong = TranslatesRaw(on) && !Repairs(on);
         return Cell{Head(wrong ? kIvan1251AsKoi : kIvan1251,
                          wrong ? kMeeting1251AsKoi : kMeeting1251, kKoi8r),
                     Plain(on, Repairs(on) ? kMeeting1251 : kMeeting1251AsKoi)};
     }},
    {"raw KOI8-U declared koi8-r: its Ukrainian letters kept while the label is repaired",
     Head("Ivan", kZustrichKoiU, kKoi8r), kZustrichKoiU,
     [](const Combination& on) {
         const std::string& read = Repairs(on)   ? kZustrich1251
                                   : BestFit(on) ? kZustrichKoiUAsKoiRFit
                                                 : kZustrichKoiUAsKoiR;
         return Cell{Head("Ivan", TranslatesRaw(on) ? read : kZustrichKoiU, kKoi8r),
                     Plain(on, read)};
     }},
    {"raw UTF-8 Latin text, no charset declared: converted, best fit with TranslateLatin",
     Head(kJuergenUtf8, kGruesseUtf8, kMultipart), kGruesseUtf8,
     [](const Combination& on) {
         if (!TranslatesRaw(on) || !on(kTranslateUtf8)) {
             return Cell{Head(kJuergenUtf8, kGruesseUtf8, kMultipart), Plain(on, kGruesseUtf8)};
         }
         const bool fit = BestFit(on);
         const std::string subject = fit ? "Grusse aus Munchen" : "Gr??e aus M?nchen";
         return Cell{Head(fit ? "Jurgen Muller" : "J?rgen M?ller", subject, kMultipart),
                     Plain(on, subject)};
     }},
    // Mailers declare ISO-8859-1 for the body and write the headers raw in UTF-8.
    {"raw UTF-8 Latin text declared iso-8859-1: UTF-8 before the declared charset",
     Head(kJuergenUtf8, kGruesseUtf8, kLatin1), kGruesseUtf8,
     [](const Combination& on) {
         const bool raw = TranslatesRaw(on);
         if (raw && on(kTranslateUtf8)) {
             const bool fit = BestFit(on);
             const std::string subject = fit ? "Grusse aus Munchen" : "Gr??e aus M?nchen";
             return Cell{Head(fit ? "Jurgen Muller" : "J?rgen M?ller", subject, kLatin1),
                         Plain(on, subject)};
         }
         // UTF-8 unknown, or the raw text left alone: the declared charset's reading; its
         // second opinion reads the plain subject as the UTF-8 it is.
         const bool secondOpinion = Repairs(on) && on(kTranslateUtf8);
         const std::string subject = !BestFit(on)    ? kGruesseUtf8
                                     : secondOpinion ? "Grusse aus Munchen"
                                                     : kGruesseUtf8AsLatin1;
         return Cell{Head(raw && BestFit(on) ? kJuergenUtf8AsLatin1 : kJuergenUtf8,
                          raw ? subject : kGruesseUtf8, kLatin1),
                     Plain(on, subject)};
     }},
    {"raw Latin-1 declared iso-8859-1: best fit with TranslateLatin, labels repaired or not",
     Head(kJuergenLatin1, kGruesseLatin1, kLatin1), kGruesseLatin1,
     [](const Combination& on) {
         const std::string subject = BestFit(on) ? "Grusse aus Munchen" : kGruesseLatin1;
         const bool raw = TranslatesRaw(on) && BestFit(on);
         return Cell{Head(raw ? "Jurgen Muller" : kJuergenLatin1,
                          raw ? "Grusse aus Munchen" : kGruesseLatin1, kLatin1),
                     Plain(on, subject)};
     }},
    {"Latin-1 words: best fit with TranslateLatin, else an unlisted charset's",
     Head("=?iso-8859-1?Q?J=FCrgen_M=FCller?=", "=?iso-8859-1?Q?Gr=FC=DFe?=", kMultipart),
     "=?iso-8859-1?Q?Gr=FC=DFe?=",
     [](const Combination& on) {
         if (BestFit(on)) {
             return Cell{Head("Jurgen Muller", "Grusse", kMultipart), "Grusse"};
         }
         if (on(kIgnoreCharSet)) {
             return Cell{Head(kJuergenLatin1, "Gr\xFC\xDF\x65", kMultipart), "Gr\xFC\xDF\x65"};
         }
         return Cell{
             Head("=?iso-8859-1?Q?J=FCrgen_M=FCller?=", "=?iso-8859-1?Q?Gr=FC=DFe?=", kMultipart),
             std::nullopt};
     }},
    {"a UTF-8 word of Cyrillic and Latin: converted with TranslateUtf8, best fit with "
     "TranslateLatin",
     Head("Ivan", "=?utf-8?B?" + kGreetingB64 + "?=", kMultipart),
     "=?utf-8?B?" + kGreetingB64 + "?=",
     [](const Combination& on) {
         // UTF-8 is known while it is translated; else utf-8 is a charset the registry lacks.
         std::string text = kGreetingUtf8;
         if (on(kTranslateUtf8) && on(kTranslateHeaders)) {
             text = kGreeting1251 + (BestFit(on) ? "urgen" : "?rgen");
         } else if (!on(kIgnoreCharSet)) {
             return Cell{Head("Ivan", "=?utf-8?B?" + kGreetingB64 + "?=", kMultipart),
                         std::nullopt};
         }
         return Cell{Head("Ivan", text, kMultipart), text};
     }},
};

class OptionPairsTest : public MessageFileTest {
protected:
    // One message through the incoming translator, the host giving its Subject and raw
    // header block; whether the file, the result and the subject box are the cell's.
    bool CheckCell(const std::string& head, const std::string& subject, const std::string& body,
                   const Cell& cell, const std::string& bodyOut) {
        Input(head + "\r\n" + body);
        ResetSubjectWindow();
        std::string raw = head;
        std::string field = subject;
        HeaderFields headers{28, nullptr, nullptr, field.c_str(), nullptr, nullptr, raw.c_str()};
        const Translation t =
            Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"), &headers);
        const ResultCode result = cell.head != head || bodyOut != body ? Ok : NotTranslated;
        const std::string output = cell.head + "\r\n" + bodyOut;
        const int calls = cell.box ? 1 : 0;
        const std::string box = cell.box.value_or("");
        if (t.result == result && t.output == output && SubjectWindow().calls == calls &&
            SubjectWindow().text == box) {
            return true;
        }
        EXPECT_EQ(t.result, result);
        const std::size_t split = t.output.find("\r\n\r\n") + 2;
        EXPECT_EQ(Hex(t.output.substr(0, split)), Hex(cell.head));
        EXPECT_EQ(Hex(t.output.substr(split)), Hex("\r\n" + bodyOut));
        EXPECT_EQ(SubjectWindow().calls, calls);
        EXPECT_EQ(Hex(SubjectWindow().text), Hex(box));
        return false;
    }
};

}  // namespace

TEST_F(OptionPairsTest, EachMessageUnderEachPairOfSwitches) {
    int failedCells = 0;
    for (const Message& m : kMessages) {
        ForEachPair(kVaried, 0, [&](const Combination& on) {
            SCOPED_TRACE(testing::Message() << m.why << "; " << Describe(on));
            const Cell cell = m.expect(on);
            failedCells += CheckCell(m.head, m.subject, kBody, cell, kBody) ? 0 : 1;
            return failedCells < 10;  // the first ten are shown
        });
    }
}

namespace {

// The body's switches: TranslateBody is its master (while Active is on), and UTF-8, labels
// and the Latin charsets count for it whatever TranslateHeaders says.
constexpr OptionIndex kBodyVaried[] = {
    kActive,         kTranslateBody,    kTranslateUtf8, kRepairCharsetLabels,
    kTranslateLatin, kTranslateHeaders,
};

// A letter of several lines, in each charset the bodies below are sent in (iconv's
// bytes), and a German one.
const std::string kLetterUtf8 =
    "Добрый день, коллеги!\r\n\r\nНапоминаю, что совещание по итогам квартала переносится "
    "на среду.\r\nС уважением,\r\nМария\r\n";
const std::string kGermanUtf8 = "Grüße aus München, schöne Tage für euch.\r\n";

struct BodyMessage {
    const char* why;
    std::string contentType;  // "" for none
    std::string body;
    std::string (*expect)(const Combination& on);  // the body each cell must show
};

bool Body(const Combination& on) {
    return on(kActive) && on(kTranslateBody);
}

// The letter in `charset` when the cell translates it, else as it came (in `came`).
std::string LetterIf(bool translated, const char* came) {
    return Encoded(translated ? "CP1251" : came, kLetterUtf8);
}

const std::string kBase64Part = "0JLRgdGC0YDQtdGH0LAg0LLRi9C/0YPRgdC60L3QuNC60L7Qsg==\r\n";
std::string Multipart(const std::string& text) {
    return "--b\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\n" + text +
           "--b\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
           "base64\r\n\r\n" +
           kBase64Part + "--b--\r\n";
}

const BodyMessage kBodies[] = {
    {"the right label: translated while the body is", "text/plain; charset=koi8-r",
     Encoded("KOI8-R", kLetterUtf8),
     [](const Combination& on) { return LetterIf(Body(on), "KOI8-R"); }},
    {"KOI8-R under windows-1251: the bytes overrule the label while it is repaired",
     "text/plain; charset=windows-1251", Encoded("KOI8-R", kLetterUtf8),
     [](const Combination& on) {
         return LetterIf(Body(on) && on(kRepairCharsetLabels), "KOI8-R");
     }},
    // Valid UTF-8 comes before a declared charset, as for raw header text, labels
    // repaired or not.
    {"UTF-8 under koi8-r: converted while UTF-8 is translated", "text/plain; charset=koi8-r",
     kLetterUtf8,
     [](const Combination& on) { return LetterIf(Body(on) && on(kTranslateUtf8), "UTF-8"); }},
    // The mail client's own label: its bytes read as Windows-1251, which it shows anyway.
    {"Windows-1251 under the mail client's iso-8859-1: left in every cell",
     "text/plain; charset=iso-8859-1", Encoded("CP1251", kLetterUtf8),
     [](const Combination&) { return Encoded("CP1251", kLetterUtf8); }},
    // Taken at its word the Latin label reads no Latin text; without TranslateLatin it is no
    // label, and the detector reads the bytes.
    {"KOI8-R under iso-8859-1: Cyrillic unless the Latin label is taken at its word",
     "text/plain; charset=iso-8859-1", Encoded("KOI8-R", kLetterUtf8),
     [](const Combination& on) {
         return LetterIf(Body(on) && (on(kRepairCharsetLabels) || !on(kTranslateLatin)), "KOI8-R");
     }},
    {"Latin-1 German under iso-8859-1: best fit with TranslateLatin, repaired labels or not",
     "text/plain; charset=iso-8859-1", Encoded("ISO-8859-1", kGermanUtf8),
     [](const Combination& on) {
         return Body(on) && on(kTranslateLatin)
                    ? std::string("Grusse aus Munchen, schone Tage fur euch.\r\n")
                    : Encoded("ISO-8859-1", kGermanUtf8);
     }},
    {"KOI8-R without a label: the detector's", "", Encoded("KOI8-R", kLetterUtf8),
     [](const Combination& on) { return LetterIf(Body(on), "KOI8-R"); }},
    {"UTF-8 without a label: converted while UTF-8 is translated", "", kLetterUtf8,
     [](const Combination& on) { return LetterIf(Body(on) && on(kTranslateUtf8), "UTF-8"); }},
    {"multipart: the text part by its label, the base64 part byte for byte",
     "multipart/mixed; boundary=\"b\"", Multipart(Encoded("KOI8-R", kLetterUtf8)),
     [](const Combination& on) { return Multipart(LetterIf(Body(on), "KOI8-R")); }},
};

}  // namespace

// The header block above each body: a KOI8-R word in the Subject, translated by
// TranslateHeaders alone, whatever the body's switches say.
TEST_F(OptionPairsTest, EachBodyUnderEachPairOfTheBodysSwitches) {
    const std::string word = "=?koi8-r?B?" + kMeetingKoiB64 + "?=";
    int failedCells = 0;
    for (const BodyMessage& m : kBodies) {
        const std::string type =
            m.contentType.empty() ? "" : "Content-Type: " + m.contentType + "\r\n";
        const std::string head = "From: maria@example.ru\r\nSubject: " + word + "\r\n" + type;
        ForEachPair(kBodyVaried, 1, [&](const Combination& on) {
            SCOPED_TRACE(testing::Message() << m.why << "; " << Describe(on));
            const std::string& subject = on(kTranslateHeaders) ? kMeeting1251 : kMeetingKoi;
            const Cell cell{"From: maria@example.ru\r\nSubject: " + subject + "\r\n" + type,
                            subject};
            failedCells += CheckCell(head, word, m.body, cell, m.expect(on)) ? 0 : 1;
            return failedCells < 10;
        });
    }
}

namespace {

// The outgoing translator's switches: Active over both, the labels and the stamp each
// their own.
constexpr OptionIndex kOutgoingVaried[] = {kActive, kLabelOutgoingText, kAppendPluginVersion};

struct OutgoingMessage {
    const char* why;
    std::string in;
    std::string labelled;  // what the labels alone make of it
};

// A message with CR LF line ends, stamped.
std::string Stamped(const std::string& message) {
    const std::size_t end = message.find("\r\n\r\n");
    return message.substr(0, end + 2) + "X-Larkspindle-Plugin-Info: v2.03.00\r\n" +
           message.substr(end + 2);
}

const std::string kPrivet1251 = Encoded("CP1251", "Привет, как дела?");
const std::string kLetter1251 = Encoded("CP1251", kLetterUtf8);
const std::string kGerman = Encoded("ISO-8859-1", kGermanUtf8);

const OutgoingMessage kOutgoing[] = {
    {"the mail client's iso-8859-1 over Windows-1251: relabelled",
     "Subject: =?iso-8859-1?Q?=CF=F0=E8=E2=E5=F2?=\r\nContent-Type: text/plain; "
     "charset=iso-8859-1\r\n\r\n" +
         kLetter1251,
     "Subject: =?windows-1251?Q?=CF=F0=E8=E2=E5=F2?=\r\nContent-Type: text/plain; "
     "charset=windows-1251\r\n\r\n" +
         kLetter1251},
    {"a raw Windows-1251 subject: an encoded word",
     "Subject: " + kPrivet1251 + "\r\nContent-Type: text/plain; charset=windows-1251\r\n\r\nok\r\n",
     "Subject: =?windows-1251?B?" + EncodeB(kPrivet1251) +
         "?=\r\nContent-Type: text/plain; charset=windows-1251\r\n\r\nok\r\n"},
    {"Latin-1 German under iso-8859-1: its label is true",
     "Subject: =?iso-8859-1?Q?Gr=FC=DFe?=\r\nContent-Type: text/plain; "
     "charset=iso-8859-1\r\n\r\n" +
         kGerman,
     ""},
    {"ASCII alone", "Subject: hello\r\n\r\nhello\r\n", ""},
};

}  // namespace

TEST_F(OptionPairsTest, EachOutgoingMessageUnderEachPairOfSwitches) {
    for (const OutgoingMessage& m : kOutgoing) {
        ForEachPair(kOutgoingVaried, 1, [&](const Combination& on) {
            SCOPED_TRACE(testing::Message() << m.why << "; " << Describe(on));
            std::string want = m.in;
            if (on(kActive)) {
                want = on(kLabelOutgoingText) && !m.labelled.empty() ? m.labelled : m.in;
                want = on(kAppendPluginVersion) ? Stamped(want) : want;
            }
            Input(m.in);
            const Translation t =
                Translate(kOutgoingTranslator, kContextOutgoing, input_, Path("out.msg"));
            EXPECT_EQ(t.result, Ok);
            EXPECT_EQ(Hex(t.output), Hex(want));
            return !HasFailure();
        });
    }
}
