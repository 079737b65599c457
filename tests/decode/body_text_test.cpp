// Body text translated a block at a time: on every code path the same bytes as the
// header block's translation of raw text (TranslateRawText), and nothing written past the
// room it was given.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decode/body_text.h"
#include "decode/charsets.h"
#include "decode/cpu_paths.h"
#include "decode/message.h"
#include "tests/support/code_paths.h"

namespace {

// UTF-8 text as pieces: ASCII, every two-byte sequence of U+0400-U+047F, other characters
// of two, three and four bytes, marks that make a letter of the one before, a best fit
// longer than its character, and malformed bytes.
std::vector<std::string> Utf8Pieces() {
    std::vector<std::string> pieces = {" ",
                                       "a",
                                       "\r\n",
                                       "<p>",
                                       "&nbsp;",
                                       ".",
                                       "Z",
                                       "\xC2\xAB",
                                       "\xC2\xBB",
                                       "\xC3\xA9",
                                       "\xC2\xBD",
                                       "\xE2\x80\x94",
                                       "\xE2\x80\xA6",
                                       "\xE2\x84\x96",
                                       "\xF0\x9F\x98\x80",
                                       "\xE4\xB8\xAD",
                                       "\xCC\x86",
                                       "\xCC\x88",
                                       "\xD2\x90",
                                       "\x80",
                                       "\xBF",
                                       "\xD0",
                                       "\xD1",
                                       "\xE2\x80",
                                       "\xF0\x9F\x98",
                                       "\xC0\xAF",
                                       "\xED\xA0\x80",
                                       "\xFF"};
    for (int c = 0x400; c < 0x480; ++c) {
        pieces.push_back(
            std::string{static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))});
    }
    return pieces;
}

std::string Reference(const Charset& charset, const std::string& text) {
    std::string out = text;
    out.resize(TranslatedSizeFor(charset, text.size()) + 1);
    bool changed = false;
    out.resize(TranslateRawText(charset, out.data(), text.size(), &changed));
    return out;
}

// Translated into a room of exactly its size, guarded by canary bytes.
std::string Translated(const Charset& charset, const std::string& text) {
    constexpr unsigned char kCanary = 0xA5;
    const std::size_t room = TranslatedSizeFor(charset, text.size());
    std::vector<unsigned char> out(room + 32, kCanary);
    const std::size_t n = TranslateBodyText(
        charset, reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data());
    for (std::size_t i = room; i < out.size(); ++i) {
        EXPECT_EQ(out[i], kCanary) << "written past the room at " << i - room;
    }
    EXPECT_LE(n, room);
    return {reinterpret_cast<const char*>(out.data()), n};
}

TEST(BodyText, Utf8AsTheHeaderBlockConvertsIt) {
    const std::vector<std::string> pieces = Utf8Pieces();
    for (const cpu_paths::Path path : PathsToRun()) {
        cpu_paths::Use(path);
        SCOPED_TRACE(cpu_paths::NameOf(path));
        std::mt19937 rng(2047);
        for (int i = 0; i < 20000 && !HasFailure(); ++i) {
            std::string text;
            const int n = static_cast<int>(rng() % 60);
            // Mostly Cyrillic letters and spaces, as Russian text is; now and then anything.
            for (int k = 0; k < n; ++k) {
                const std::size_t at =
                    rng() % 4 == 0 ? rng() % pieces.size() : pieces.size() - 1 - rng() % 64;
                text += pieces[at];
                text += rng() % 6 == 0 ? " " : "";
            }
            for (const Charset* charset : {&kUtf8, &kUtf8BestFit}) {
                ASSERT_EQ(Translated(*charset, text), Reference(*charset, text))
                    << (charset->bestFit ? "best fit: " : "") << ::testing::PrintToString(text);
            }
        }
    }
    cpu_paths::Use(cpu_paths::Supported());
}

TEST(BodyText, TablesByteForByteAndWhereTheyLie) {
    for (const cpu_paths::Path path : PathsToRun()) {
        cpu_paths::Use(path);
        SCOPED_TRACE(cpu_paths::NameOf(path));
        std::mt19937 rng(1251);
        for (const Charset* charset : {&kKoi8r, &kKoi8u, &kCp866, &kIso88595, &kMacCyrillic}) {
            for (int i = 0; i < 500; ++i) {
                std::string text(rng() % 100, '\0');
                for (char& c : text) {
                    c = static_cast<char>(rng() % 3 == 0 ? rng() % 0x80 : 0x80 + rng() % 0x80);
                }
                const std::string want = Reference(*charset, text);
                ASSERT_EQ(Translated(*charset, text), want);
                std::string inPlace = text;
                auto* bytes = reinterpret_cast<unsigned char*>(inPlace.data());
                EXPECT_EQ(TranslateBodyText(*charset, bytes, inPlace.size(), bytes), text.size());
                ASSERT_EQ(inPlace, want);
            }
        }
    }
    cpu_paths::Use(cpu_paths::Supported());
}

TEST(BodyText, LatinBestFitItsOwnFixedPoint) {
    const std::string text = "R\xE9union \xE0 Z\xFCrich \xBD \x80 \xDF";
    EXPECT_EQ(Translated(kIso88591, text), Reference(kIso88591, text));
    // The euro sign's Windows-1251 byte, 0x88, is ˆ in windows-1252, whose fit is "^": a
    // body keeps it, so that its translation translated again stays as it is.
    for (const Charset* charset :
         {&kIso88591, &kWindows1252, &kIso885915, &kIso88592, &kWindows1250}) {
        std::string every;
        for (int b = 0x20; b < 0x100; ++b) {
            every += static_cast<char>(b);
        }
        const std::string once = Translated(*charset, every);
        EXPECT_EQ(Translated(*charset, once), once) << charset->names[0];
        const LatinKept kept = LatinKeeps(charset->upperHalf);
        EXPECT_EQ(kept.is[0x88 - 0x80], charset != &kIso88592) << charset->names[0];
    }
    EXPECT_EQ(Translated(kWindows1252, "30 \x80 \x88"), "30 \x88 \x88");
}

// Where a block's text may be cut before more of it is read: never inside a character,
// nor between a letter and the mark after it.
TEST(WholeTextBefore, NeverCutsACharacter) {
    const auto cut = [](const Charset& charset, const std::string& text) {
        return WholeTextBefore(charset, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
    };
    EXPECT_EQ(cut(kKoi8r, "\xF0\xD2\xC9"), 3U);
    EXPECT_EQ(cut(kUtf8, "ab \xD0\x9F\xD1"), 3U);
    EXPECT_EQ(cut(kUtf8, "ab \xD0\x9F"), 3U);  // a letter a mark may still follow
    EXPECT_EQ(cut(kUtf8, "ab\n"), 3U);
    EXPECT_EQ(cut(kUtf8, "\xD0\x9F\xD0\x9F\xD1"), 4U);  // no ASCII: all but the open tail
}

}  // namespace
