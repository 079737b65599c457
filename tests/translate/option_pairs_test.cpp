// Every switch of the incoming translation beside its neighbours: each message of a small
// set under each on/off combination of every two of the options below (the others at their
// defaults), with what each cell must show in the translated file and in the subject box,
// the host giving the Subject and the raw header block as the mail client does. A switch
// that acts where it must not, or fails to act, changes a cell. The bytes are Python's
// codecs' of the texts named in the comments.
#include <bit>
#include <optional>
#include <string>

#include "tests/support/scan_helpers.h"
#include "tests/support/translate_files.h"

namespace {

// The options varied, each on and off (all are on by default).
constexpr OptionIndex kVaried[] = {
    kIgnoreCharSet,
    kTranslateHeaders,
    kTranslateUtf8,
    kTranslateRawHeaders,
    kRepairCharsetLabels,
    kTranslateLatin,
    kCopyPlainToSubjectWindow,
};
constexpr unsigned kCombinations = 1U << std::size(kVaried);

// One combination: bit i set while kVaried[i] is on.
struct Combination {
    unsigned bits;
    bool operator()(OptionIndex option) const {
        for (std::size_t i = 0; i < std::size(kVaried); ++i) {
            if (kVaried[i] == option) {
                return (bits >> i & 1U) != 0;
            }
        }
        ADD_FAILURE() << "not a varied option: " << OptionTable[option].key;
        return false;
    }
};

std::string Describe(const Combination& on) {
    std::string s;
    for (const OptionIndex option : kVaried) {
        s += std::string(s.empty() ? "" : " ") + OptionTable[option].key + "=" +
             (on(option) ? "1" : "0");
    }
    return s;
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
    // These two rest on the second opinion (docs/CHARSET_LABELS.md), on long text that any
    // of its rules must read so: revisit them when its rules change. It reads Windows-1251
    // bytes under the label; taken at its word, the label reads them as KOI8-R, as it always
    // did.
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

class OptionPairsTest : public MessageFileTest {};

}  // namespace

TEST_F(OptionPairsTest, EachMessageUnderEachPairOfSwitches) {
    unsigned defaults = 0;
    for (std::size_t i = 0; i < std::size(kVaried); ++i) {
        defaults |= OptionOn(kVaried[i]) ? 1U << i : 0U;
    }
    int failedCells = 0;
    for (const Message& m : kMessages) {
        for (unsigned bits = 0; bits < kCombinations && failedCells < 10; ++bits) {
            if (std::popcount(bits ^ defaults) > 2) {
                continue;  // more than two off their defaults
            }
            const Combination on{bits};
            SCOPED_TRACE(testing::Message() << m.why << "; " << Describe(on));
            ResetOptionsToDefaults();
            SetOption(kTranslateBody, 0);
            for (const OptionIndex option : kVaried) {
                SetOption(option, on(option) ? 1 : 0);
            }
            const Cell cell = m.expect(on);
            Input(m.head + "\r\n" + kBody);
            ResetSubjectWindow();
            std::string raw = m.head;
            std::string subject = m.subject;
            HeaderFields headers{28,      nullptr, nullptr,    subject.c_str(),
                                 nullptr, nullptr, raw.c_str()};
            const Translation t =
                Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"), &headers);
            const ResultCode result = cell.head != m.head ? Ok : NotTranslated;
            const std::string output = cell.head + "\r\n" + kBody;
            const int calls = cell.box ? 1 : 0;
            const std::string box = cell.box.value_or("");
            if (t.result == result && t.output == output && SubjectWindow().calls == calls &&
                SubjectWindow().text == box) {
                continue;
            }
            ++failedCells;  // the first ten are shown
            EXPECT_EQ(t.result, result);
            const std::size_t head = t.output.find("\r\n\r\n") + 2;
            EXPECT_EQ(Hex(t.output.substr(0, head)), Hex(cell.head));
            EXPECT_EQ(t.output.substr(head), "\r\n" + kBody);
            EXPECT_EQ(SubjectWindow().calls, calls);
            EXPECT_EQ(Hex(SubjectWindow().text), Hex(box));
        }
    }
}
