// Charset tables, byte translation and the declared-charset lookup.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "decode/charsets.h"
#include "decode/message.h"
#include "tests/support/test_switches.h"

namespace {

// One byte through glibc iconv into CP1251, or -1 when CP1251 lacks its character.
int IconvToCp1251(const char* from, int byte) {
    // The target charset is iconv_open's first argument and the source its second. A descriptor is
    // opened and closed for each byte, so no conversion state carries over from one byte to the
    // next.
    iconv_t cd = iconv_open("CP1251", from);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // The failure is recorded without ending the test, and -1 then reads to the callers as a
        // character CP1251 lacks. An unknown charset name therefore still fails the test, even
        // where the callers skip the byte.
        ADD_FAILURE() << "iconv cannot convert from " << from;
        return -1;
    }
    char in = static_cast<char>(byte);
    char out[4] = {};
    // iconv advances both pointers and lowers both counts through their addresses, so each needs a
    // variable of its own. What is left in outLeft tells how much was written.
    char* inPos = &in;
    char* outPos = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t r = iconv(cd, &inPos, &inLeft, &outPos, &outLeft);
    iconv_close(cd);
    // iconv returns -1 for a byte that has no character or whose character CP1251 lacks. Exactly
    // one byte must also have come out: with four bytes of room, outLeft has to end at 3.
    if (r == static_cast<std::size_t>(-1) || outLeft != sizeof out - 1) {
        return -1;
    }
    // Widened as unsigned, so that 0xE0 comes back as 224. As a signed char it would be -32, which
    // the callers' test for a negative result would take for a missing character.
    return static_cast<unsigned char>(out[0]);
}

// One table of ours beside the name iconv knows the same charset by. An empty byDesign allows no
// difference at all.
struct TableCase {
    const char* iconvName;
    const unsigned char* table;
    std::set<int> byDesign;  // where our table knowingly differs from iconv
};

}  // namespace

// Compares each table with iconv for all 256 bytes, but only where iconv finds the character in
// CP1251. The bytes it leaves out are pinned by the row test and the Mac Cyrillic check below.
TEST(CharsetTables, AgreeWithIconvWhereverCp1251HasTheCharacter) {
    const TableCase cases[] = {
        // KOI8-R's table is a permutation: the four bytes whose characters CP1251 has
        // elsewhere (no-break space, degree sign, middle dot, copyright) trade places
        // with what takes their slots. KOI8-U's is KOI8-R's with its Ukrainian letters.
        {"KOI8-R", KoiTable, {0x9A, 0x9C, 0x9E, 0xBF}},
        {"KOI8-U", Koi8uTable, {0x9A, 0x9C, 0x9E, 0xBF}},
        {"CP866", DosTable, {}},
        {"ISO-8859-5", IsoTable, {}},
        // Python's codec is Mac OS 9's Mac Cyrillic, with the euro sign at 0xFF where
        // glibc keeps the older currency sign.
        {"MAC-CYRILLIC", MacCyrillicTable, {0xFF}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.iconvName);
        // Gathers listed differences as well as unexpected ones, for the comparison of the whole
        // set after the loop.
        std::set<int> differs;
        for (int b = 0; b < 256; ++b) {
            const int expected = IconvToCp1251(c.iconvName, b);
            // A negative expected value means CP1251 has no such character, so the table is free
            // to choose and the byte is passed over.
            if (expected >= 0 && c.table[b] != expected) {
                differs.insert(b);
                if (c.byDesign.count(b) == 0) {
                    // Widened to int because a stream prints an unsigned char as a character, even
                    // under std::hex.
                    ADD_FAILURE() << std::hex << "byte 0x" << b << " -> 0x" << int{c.table[b]}
                                  << ", iconv gives 0x" << expected;
                }
            }
        }
        // Works in both directions: a byte listed in byDesign that no longer differs fails here
        // too, so the list can't go stale. KOI8-R must differ at exactly 0x9A, 0x9C, 0x9E and
        // 0xBF.
        EXPECT_EQ(differs, c.byDesign);
    }
}

TEST(CharsetTables, EveryRussianLetterOfKoi8rReachesItsCp1251Code) {
    // А-я, Ё and ё: all 66 must be convertible, so the check above covered them.
    int letters = 0;
    // These 64 codes hold the letters without Ё and ё, which KOI8-R keeps apart at 0xB3 and 0xA3.
    // With the two added below the loop, that makes 66.
    for (int b = 0xC0; b <= 0xFF; ++b) {
        // A byte iconv can't convert gives -1, which no table entry equals, so it isn't counted
        // and the total falls short of 66.
        letters += IconvToCp1251("KOI8-R", b) == KoiTable[b] ? 1 : 0;
    }
    letters += IconvToCp1251("KOI8-R", 0xA3) == KoiTable[0xA3] ? 1 : 0;
    letters += IconvToCp1251("KOI8-R", 0xB3) == KoiTable[0xB3] ? 1 : 0;
    EXPECT_EQ(letters, 66);
}

TEST(CharsetTables, AsciiStaysAndHighBytesStayHigh) {
    // High bytes never become ASCII: decoding can then never make a line break or
    // a NUL out of a letter.
    for (const unsigned char* table : {KoiTable, Koi8uTable, DosTable, IsoTable}) {
        // MacCyrillicTable is left out of this loop because its '?' entries are ASCII. It has a
        // check of its own below.
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(b);
            if (b < 0x80) {
                EXPECT_EQ(table[b], b);
            } else {
                EXPECT_GE(table[b], 0x80);
            }
        }
    }
    // A set drops duplicates, so 256 values from 256 entries mean that no two bytes share a
    // target.
    std::set<int> koiTargets(std::begin(KoiTable), std::end(KoiTable));
    EXPECT_EQ(koiTargets.size(), 256U) << "KoiTable is a permutation";
    // Mac Cyrillic's ten characters Windows-1251 lacks become '?', as in UTF-8; every
    // other high byte stays high.
    int questionMarks = 0;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const int to = MacCyrillicTable[b];
        if (b < 0x80) {
            EXPECT_EQ(to, b);
        } else if (to == '?') {
            ++questionMarks;
            // A '?' is allowed only where iconv finds no CP1251 character either, so a convertible
            // character can't be lost to a question mark.
            EXPECT_EQ(IconvToCp1251("MAC-CYRILLIC", b), -1);
        } else {
            EXPECT_GE(to, 0x80);
        }
    }
    EXPECT_EQ(questionMarks, 10);
}

TEST(CharsetTables, RowsMappedCharacterByCharacter) {
    // The letters that a position-for-position mapping of these rows broke, and
    // the characters CP1251 lacks, which keep that mapping.
    struct Row {
        const char* what;
        const unsigned char* table;
        int from;
        int to;
    };
    // The rows marked as not in CP1251 are the ones the iconv comparison skips, so their targets
    // are fixed only here. CP866's 0xF9, for example, must give 0xA9, although the two stand for
    // different characters.
    const Row rows[] = {
        {"CP866 ё", DosTable, 0xF1, 0xB8},
        {"CP866 Ё", DosTable, 0xF0, 0xA8},
        {"CP866 degree sign", DosTable, 0xF8, 0xB0},
        {"CP866 №", DosTable, 0xFC, 0xB9},
        {"CP866 ∙, not in CP1251", DosTable, 0xF9, 0xA9},
        {"CP866 √, not in CP1251", DosTable, 0xFB, 0xAB},
        {"CP866 ■, not in CP1251", DosTable, 0xFE, 0xAE},
        {"CP866 light shade, not in CP1251", DosTable, 0xB0, 0xA0},
        {"CP866 box drawing, not in CP1251", DosTable, 0xC0, 0x80},
        {"CP866 box drawing, not in CP1251", DosTable, 0xB5, 0xB5},
        {"ISO-8859-5 ѕ (Macedonian)", IsoTable, 0xF5, 0xBE},
        {"ISO-8859-5 ј (Macedonian)", IsoTable, 0xF8, 0xBC},
        {"ISO-8859-5 №", IsoTable, 0xF0, 0xB9},
        {"ISO-8859-5 Ј", IsoTable, 0xA8, 0xA3},
        {"ISO-8859-5 Ё", IsoTable, 0xA1, 0xA8},
        {"ISO-8859-5 C1 control, not in CP1251", IsoTable, 0x85, 0x85},
        {"KOI8-R ё", KoiTable, 0xA3, 0xB8},
        {"KOI8-R: CP1251 ё's slot", KoiTable, 0xB8, 0xA3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.table[r.from], r.to);
    }
}

TEST(CharsetRegistry, EveryNameSelectsItsRow) {
    struct Row {
        const char* name;
        const Charset* charset;  // null: not a name of the registry
        CharsetKind kind;
        const unsigned char* table;
        bool cyrillic;
    };
    using enum CharsetKind;
    // The expected kind, table and cyrillic flag are written out rather than read from the row, so
    // a change to a registry row shows up here.
    const Row rows[] = {
        {"windows-1251", &kWindows1251, Windows1251, nullptr, true},
        {"koi8-r", &kKoi8r, Table, KoiTable, true},
        {"koi8-u", &kKoi8u, Table, Koi8uTable, true},
        {"dos-866", &kCp866, Table, DosTable, true},
        {"ibm866", &kCp866, Table, DosTable, true},
        {"cp866", &kCp866, Table, DosTable, true},
        {"iso-8859-5", &kIso88595, Table, IsoTable, true},
        {"UNKNOWN", &kUnknown, UnknownMarker, KoiTable, true},
        // DOS mail programs' label for CP866: read so, but no Cyrillic charset.
        {"us-ascii", nullptr, Table, DosTable, false},
        {"+7", nullptr, Table, DosTable, false},
        {"utf-8", &kUtf8, Utf8, nullptr, true},
        {"x-mac-cyrillic", &kMacCyrillic, Table, MacCyrillicTable, true},
        // Western and Central European: written best fit, no Cyrillic charset.
        {"iso-8859-1", &kIso88591, Latin, nullptr, false},
        {"latin1", &kIso88591, Latin, nullptr, false},
        {"windows-1252", &kWindows1252, Latin, nullptr, false},
        {"x-cp1252", &kWindows1252, Latin, nullptr, false},
        {"iso-8859-15", &kIso885915, Latin, nullptr, false},
        {"l9", &kIso885915, Latin, nullptr, false},
        {"iso-8859-2", &kIso88592, Latin, nullptr, false},
        {"iso_8859-2:1987", &kIso88592, Latin, nullptr, false},
        {"windows-1250", &kWindows1250, Latin, nullptr, false},
        {"cp1250", &kWindows1250, Latin, nullptr, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Charset* found = FindCharsetByLabel(r.name, std::strlen(r.name));
        // Ends the test on a null result, because the checks below read through the pointer.
        ASSERT_NE(found, nullptr);
        // Null stands for a row with no constant of its own to compare with, as for us-ascii and
        // +7. Its kind, table and flag are still checked.
        if (r.charset != nullptr) {
            EXPECT_EQ(found, r.charset);
        }
        EXPECT_EQ(found->kind, r.kind);
        EXPECT_EQ(found->table, r.table);
        EXPECT_EQ(found->cyrillic, r.cyrillic);
    }
    EXPECT_EQ(FindCharset("us-ascii", 8), FindCharset("+7", 2)) << "one row, two names";
    // The marker for a charset that isn't in the registry. With no names of its own and no table,
    // it can only be used directly, and translating with it gives NoTable.
    EXPECT_EQ(kUnlisted.kind, CharsetKind::Unlisted);
    EXPECT_EQ(kUnlisted.table, nullptr);
    EXPECT_TRUE(kUnlisted.names.empty());
    // Each row once, each name once among all rows.
    std::set<std::string> names;
    std::size_t count = 0;
    for (const Charset* row : KnownCharsets()) {
        for (const char* name : row->names) {
            names.insert(name);
            ++count;
            // The lookup must lead back to the very row that lists the name. If two rows shared a
            // name, the lookup could return only one of them and the other would fail.
            EXPECT_EQ(FindCharset(name, std::strlen(name)), row) << name;
        }
    }
    // The set holds each name once while count includes repeats, so a name listed twice, even
    // within one row, makes them differ.
    EXPECT_EQ(names.size(), count);
    // Pins the number of rows: adding or removing a charset means changing this figure as well.
    EXPECT_EQ(KnownCharsets().size(), 31U);
}

TEST(CharsetRegistry, LabelsAreFoundOnlyByTheRepairingLookup) {
    // Every label the WHATWG Encoding Standard gives a charset the plug-in knows.
    struct Row {
        const Charset* charset;
        std::vector<const char*> labels;
    };
    // Leaves out the labels that are already names in the registry, since each one here must be
    // unknown to FindCharset. A new label has to be added here too, or the counts below no longer
    // agree.
    const Row rows[] = {
        {&kUtf8,
         {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf8", "x-unicode20utf8"}},
        {&kCp866, {"866", "csibm866"}},
        {&kIso88595,
         {"csisolatincyrillic", "cyrillic", "iso-ir-144", "iso8859-5", "iso88595", "iso_8859-5",
          "iso_8859-5:1988"}},
        {&kKoi8r, {"cskoi8r", "koi", "koi8", "koi8_r"}},
        {&kKoi8u, {"koi8-ru"}},
        {&kWindows1251, {"cp1251", "x-cp1251"}},
        {&kMacCyrillic, {"x-mac-cyrillic", "x-mac-ukrainian"}},
    };
    std::size_t count = 0;
    for (const Row& r : rows) {
        for (const char* label : r.labels) {
            SCOPED_TRACE(label);
            std::string upper = label;
            for (char& c : upper) {
                // Goes through unsigned char because std::toupper is undefined for negative values
                // other than EOF.
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            // The same text goes through both lookups: the exact one must refuse it and the label
            // one must find it, in lower and in upper case.
            EXPECT_EQ(FindCharset(label, std::strlen(label)), nullptr) << "not a name";
            EXPECT_EQ(FindCharsetByLabel(label, std::strlen(label)), r.charset);
            EXPECT_EQ(FindCharsetByLabel(upper.c_str(), upper.size()), r.charset);
            ++count;
        }
        // Equal sizes show that the row has no label beyond those tried above.
        EXPECT_EQ(r.charset->labels.size(), r.labels.size());
    }
    // Sums the labels over the whole registry. The table above accounts for 23, so a charset it
    // doesn't mention, such as a Latin one, must have none.
    std::size_t labels = 0;
    for (const Charset* row : KnownCharsets()) {
        labels += row->labels.size();
    }
    EXPECT_EQ(labels, count) << "a label outside the table above";
}

TEST(FindCharsetByLabel, CutsALanguageSuffixFirst) {
    struct Case {
        const char* name;
        const Charset* expected;
    };
    // The suffix is cut before the lookup, so "*ru" leaves an empty name and finds nothing.
    // Nothing else is trimmed: the space in "koi8-r " makes it a different name.
    const Case cases[] = {
        {"koi8-r*ru", &kKoi8r},
        {"UTF-8*en", &kUtf8},
        {"utf8*en-US", &kUtf8},
        {"koi8-r*", &kKoi8r},
        {"windows-1251*ru*x", &kWindows1251},         // cut at the first '*'
        {"us-ascii*en", FindCharset("us-ascii", 8)},  // keeps its CP866 reading
        {"*ru", nullptr},
        {"ascii", nullptr},  // not a name of the plug-in's
        {"koi8-r ", nullptr},
        {"iso-8859-1*de", &kIso88591},  // a name, found whether labels are repaired or not
        {"iso-8859-9", &kWindows1254},  // as the WHATWG Encoding Standard reads it
        {"iso-8859-99", nullptr},
        {"csisolatincyrillicx", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindCharsetByLabel(c.name, std::strlen(c.name)), c.expected);
    }
}

TEST(FindCharset, ExactLengthIgnoringAsciiCase) {
    struct Case {
        const char* name;
        std::size_t length;
        const Charset* expected;
    };
    // The length is given apart from the text because the name needn't end at a NUL. "koi8-r?B?"
    // with length 6 is found, while "koi8-r" with length 5 is only "koi8-" and isn't.
    const Case cases[] = {
        {"koi8-r", 6, &kKoi8r},
        {"KOI8-R", 6, &kKoi8r},
        {"koi8-r?B?", 6, &kKoi8r},  // the scanner passes a name inside the word
        {"Windows-1251", 12, &kWindows1251},
        {"unknown", 7, &kUnknown},
        {"koi8-r", 5, nullptr},  // a prefix of a name is not the name
        {"koi8-rx", 7, nullptr},
        {"", 0, nullptr},
        {"cp866\xC1", 6, nullptr},  // a high byte folds to nothing
        {"a-name-longer-than-any-charset", 30, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindCharset(c.name, c.length), c.expected);
    }
}

TEST(TranslateBytes, TranslatesOnlyTheCountedBytesOfAKnownCharset) {
    struct Case {
        std::size_t count;
        const Charset& charset;
        TranslateOutcome result;
        unsigned char first;  // what 0xC1 became; "abc" after it never changes
    };
    using enum TranslateOutcome;
    // The outcome follows from the charset, not from whether a byte changed: KOI8-R with a count
    // of 0 still gives Translated and leaves 0xC1 as it was.
    const Case cases[] = {
        {4, kWindows1251, AlreadyWindows1251, 0xC1},
        {4, kUnlisted, NoTable, 0xC1},
        {4, kKoi8r, Translated, 0xE0},
        {4, kUnknown, Translated, 0xE0},  // UNKNOWN falls back to KOI8-R
        {4, kCp866, Translated, 0x81},
        {4, kIso88595, Translated, 0xD1},
        {0, kKoi8r, Translated, 0xC1},
        {1, kKoi8r, Translated, 0xE0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.charset.names.size() << " names, kind "
                     << static_cast<int>(c.charset.kind) << " count " << c.count);
        // Made afresh for each case, since the translation works in place. The largest count is 4,
        // so the last 0xC1 always lies just past it and must survive.
        unsigned char buffer[] = {0xC1, 'a', 'b', 'c', 0xC1};
        EXPECT_EQ(TranslateBytes(buffer, c.charset, c.count), c.result);
        EXPECT_EQ(buffer[0], c.first);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 1), 3), "abc");
        EXPECT_EQ(buffer[4], 0xC1) << "a byte past the count changed";
    }
}

TEST(DeclaredCharset, ReadsTheCharsetOfTheContentTypeLine) {
    struct Case {
        const char* headers;
        DeclaredStatus status;
        // Failure rows leave this out, so each of them also demands a null charset.
        const Charset* charset = nullptr;
    };
    using enum DeclaredStatus;
    // The rows fix how far the search for "html" reaches. On the field's first line it counts even
    // inside a file name, but on a continuation line or in the next header it doesn't. A charset
    // parameter is also found on a continuation line, unless another header or an empty line comes
    // first.
    const Case cases[] = {
        {"Content-Type: text/plain; charset=\"KOI8-R\"", Found, &kKoi8r},
        {"Content-Type: text/plain; charset = cp866; format=flowed", Found, &kCp866},
        {"CONTENT-TYPE: TEXT/PLAIN; CHARSET=ISO-8859-5\r\n", Found, &kIso88595},
        {"From: a\r\nContent-Type: text/plain; charset=koi8-r\r\nTo: b\r\n", Found, &kKoi8r},
        {"Content-Type: text/plain; charset=unknown", Found, &kUnknown},
        {"Content-Type: text/plain; charset koi8-r", Found, &kKoi8r},  // no equals sign
        {"Content-Type: text/plain; xcharset=koi8-r", Found, &kKoi8r},
        {"Content-Type: text/plain; charset=koi8-r\r\nX-Note: html\r\n", Found, &kKoi8r},
        // A later line start counts even when an occurrence inside a line comes first.
        {"X-Content-Type: x\r\nContent-Type: text/plain; charset=koi8-r\r\n", Found, &kKoi8r},
        {"Subject: content-type\r\ncontent-type: text/plain; charset=ibm866", Found, &kCp866},
        // Failures.
        {nullptr, NoHeaderText},
        {"Subject: hi\r\n", NoContentType},
        {"X-Content-Type: text/plain; charset=koi8-r\r\n", NotAtLineStart},
        {"Content-Type: text/html; charset=koi8-r", HtmlType},
        {"Content-Type: text/plain; name=html.txt; charset=koi8-r", HtmlType},
        // The charset on a continuation line of the field.
        {"Content-Type: text/plain;\r\n\tcharset=\"koi8-r\"\r\n", Found, &kKoi8r},
        {"Content-Type: multipart/alternative;\r\n boundary=\"b\";\r\n charset=koi8-u\r\n", Found,
         &kKoi8u},
        {"Content-Type: text/plain;\n\tcharset=cp866\n", Found, &kCp866},
        {"Content-Type: text/plain;\r\n\tname=\"a.html\"; charset=koi8-r", Found, &kKoi8r},
        {"Content-Type: text/plain;\r\nX-Other: charset=koi8-r\r\n", NoCharsetParameter},
        {"Content-Type: text/plain;\r\n\r\n charset=koi8-r\r\n", NoCharsetParameter},
        {"Content-Type: text/plain; charset=\r\n\tkoi8-r\r\n", NoValue},
        {"Content-Type: text/plain; charset=", NoValue},
        {"Content-Type: text/plain; charset=\"\";", NoValue},
        {"Content-Type: text/plain; charset=utf-8", UnknownValue},
        {"Content-Type: text/plain; charset=koi8-r ;", UnknownValue},  // the space stays
        {"Content-Type: text/plain; charset=\tkoi8-r", UnknownValue},
        {"Content-Type: text/plain; charset='koi8-r'", UnknownValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers != nullptr ? c.headers : "(null)");
        // With false UTF-8 isn't known, which is why the utf-8 row expects UnknownValue.
        const DeclaredLookup found = DeclaredCharset(c.headers, DeclaringSwitches(false));
        EXPECT_EQ(found.status, c.status);
        EXPECT_EQ(found.charset, c.charset);
    }
}

TEST(DeclaredCharset, Utf8CountsOnlyWhileKnown) {
    const char headers[] = "Content-Type: text/plain; charset=UTF-8";
    // The same header gives opposite results under the two settings, so the switch alone decides.
    EXPECT_EQ(DeclaredCharset(headers, DeclaringSwitches(false)).status,
              DeclaredStatus::UnknownValue);
    const DeclaredLookup found = DeclaredCharset(headers, DeclaringSwitches(true));
    EXPECT_EQ(found.status, DeclaredStatus::Found);
    EXPECT_EQ(found.charset, &kUtf8);
}

TEST(DeclaredCharset, LeavesTheHeaderTextAlone) {
    const char original[] = "Content-Type: Text/Plain; Charset=KOI8-R\r\n";
    // A writable copy with capitals in the field name, the type and the parameter. A lookup that
    // folded case in place would leave them changed, and the comparison at the end would show it.
    char headers[sizeof original];
    std::memcpy(headers, original, sizeof original);
    EXPECT_EQ(DeclaredCharset(headers, DeclaringSwitches(false)).charset, &kKoi8r);
    EXPECT_STREQ(headers, original);
}

TEST(ReadMessage, SettlesWhatEachKindOfTextIsReadIn) {
    // What the declared charset decides, once, for the three kinds of text it concerns.
    struct Row {
        const char* why;
        const char* headers;
        bool raw;  // raw text translated
        const Charset* unknownWords;
        const Charset* plainSubject;
        const Charset* rawText;
    };
    constexpr const char kKoi[] = "Content-Type: text/plain; charset=koi8-r";
    constexpr const char kAscii[] = "Content-Type: text/plain; charset=us-ascii";
    constexpr const char k1251[] = "Content-Type: text/plain; charset=windows-1251";
    constexpr const char kUtf[] = "Content-Type: text/plain; charset=utf-8";
    // In these rows rawText is set only with raw on, and plainSubject only with raw off. With
    // nothing declared, unknownWords falls back to kUnknown, whose table is KOI8-R's.
    const Row rows[] = {
        {"nothing declared", nullptr, false, &kUnknown, nullptr, nullptr},
        {"KOI8-R", kKoi, false, &kKoi8r, &kKoi8r, nullptr},
        {"KOI8-R, raw text translated", kKoi, true, &kKoi8r, nullptr, &kKoi8r},
        {"us-ascii says nothing of raw text", kAscii, true, FindCharset("us-ascii", 8), nullptr,
         nullptr},
        {"windows-1251 leaves raw text as it is", k1251, true, &kWindows1251, nullptr, nullptr},
        {"utf-8", kUtf, true, &kUtf8, nullptr, &kUtf8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // Only raw varies between the rows, so a different result comes from it or from the
        // declared charset.
        const DecoderSwitches on{
            .ignoreCharset = true, .translate = true, .utf8 = true, .raw = r.raw};
        // Copies the message part out, because the result and the header block it was read from
        // are temporaries that end with this statement.
        const MessageCharsets m = ReadMessage(on, HostHeaderBlock(r.headers)).message;
        EXPECT_EQ(m.unknownWords, r.unknownWords);
        EXPECT_EQ(m.plainSubject, r.plainSubject);
        EXPECT_EQ(m.rawText, r.rawText);
    }
}
