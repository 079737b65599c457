// The searches and copies, on each code path, against a byte-at-a-time reading of the
// same rule, at every alignment and length around the word and vector sizes, with
// canaries behind.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode/byte_runs.h"
#include "tests/support/code_paths.h"

namespace {

constexpr char kCanary = '\xA5';

// Text of `length` random bytes from a small alphabet (so that the bytes looked for
// turn up at every distance), at `offset` from an aligned start, NUL behind.
struct Text {
    std::vector<char> storage;
    const char* begin;
    const char* end;
};

Text MakeText(std::mt19937& random, std::size_t offset, std::size_t length) {
    static const char kAlphabet[] = {'a',    '=',    '?',    '\n', ' ', '\x7F',
                                     '\x01', '\x80', '\xC1', 'Z',  '-', '-'};
    Text t;
    t.storage.assign(offset + length + 1 + 16, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        t.storage[offset + i] = kAlphabet[random() % sizeof kAlphabet];
    }
    t.begin = t.storage.data() + offset;
    t.end = t.begin + length;
    return t;
}

}  // namespace

// Each search and copy on every code path this CPU has (the 16-byte steps and their tails
// at every length up to several steps, the word steps around the word size).
TEST(ByteRuns, SearchesAndCopiesMatchAByteAtATimeReading) {
    for (const cpu_paths::Path path : PathsToRun()) {
        cpu_paths::Use(path);
        SCOPED_TRACE(cpu_paths::NameOf(path));
        std::mt19937 random(8);
        for (int round = 0; round < 8000 && !HasFailure(); ++round) {
            const std::size_t offset = random() % 8;
            const std::size_t length = random() % 160;
            const Text t = MakeText(random, offset, length);
            SCOPED_TRACE(testing::Message() << "offset " << offset << " text "
                                            << testing::PrintToString(std::string(t.begin, t.end)));
            for (const unsigned char c : {'=', '\n', '?'}) {
                const char* expected = t.begin;
                while (expected < t.end && static_cast<unsigned char>(*expected) != c) {
                    ++expected;
                }
                EXPECT_EQ(byte_runs::FindByte(t.begin, t.end, c), expected);
                EXPECT_EQ(byte_runs::FindByteInWords(t.begin, t.end, c), expected);
                const std::size_t copied = static_cast<std::size_t>(expected - t.begin);
                for (const auto copy :
                     {byte_runs::CopyUntil, byte_runs::CopyUntilInWords, byte_runs::CopyRunUntil}) {
                    std::string out(length + 16, kCanary);
                    EXPECT_EQ(copy(out.data(), t.begin, t.end, c), expected);
                    EXPECT_EQ(out.substr(0, copied), std::string(t.begin, copied));
                    // CopyRunUntil may write on to the run's end, with the run's own bytes.
                    const std::size_t written =
                        copy == byte_runs::CopyRunUntil && path != cpu_paths::kScalar ? length
                                                                                      : copied;
                    for (std::size_t i = copied; i < written; ++i) {
                        EXPECT_TRUE(out[i] == t.begin[i] || out[i] == kCanary) << "byte " << i;
                    }
                    EXPECT_EQ(out.substr(written), std::string(out.size() - written, kCanary))
                        << "written past the copy";
                }
            }
            const char* word = t.begin;
            while (word + 1 < t.end && !(word[0] == '=' && word[1] == '?')) {
                ++word;
            }
            word = word + 1 < t.end ? word : t.end;
            EXPECT_EQ(byte_runs::FindWordStart(t.begin, t.end), word);
            // A name ends at its '?' or at a control character; the NUL at the end stops it.
            const char* stop = t.begin;
            while (*stop != '?' && !(static_cast<unsigned char>(*stop) < 0x20 || *stop == '\x7F')) {
                ++stop;
            }
            EXPECT_EQ(byte_runs::FindNameStop(t.begin, t.end), stop);
            const char* high = t.begin;
            while (high < t.end && static_cast<unsigned char>(*high) < 0x80) {
                ++high;
            }
            EXPECT_EQ(byte_runs::FindHighByte(t.begin, t.end), high);
            const char* dashes = t.begin;
            while (t.end - dashes >= 3 &&
                   !(dashes[0] == '\n' && dashes[1] == '-' && dashes[2] == '-')) {
                ++dashes;
            }
            dashes = t.end - dashes >= 3 ? dashes : t.end;
            EXPECT_EQ(byte_runs::FindDashLine(t.begin, t.end), dashes);
            EXPECT_EQ(byte_runs::FindDashLineInWords(t.begin, t.end), dashes);
            EXPECT_EQ(byte_runs::HasHighByte(t.begin, t.end), high != t.end);
        }
    }
    cpu_paths::Use(cpu_paths::Supported());
}

TEST(ByteRuns, ShortAndWholeCopies) {
    const std::string source = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (std::size_t n = 0; n < source.size(); ++n) {
        SCOPED_TRACE(n);
        for (const auto copy : {byte_runs::Copy, byte_runs::CopyInWords, byte_runs::CopyShort}) {
            if (copy == byte_runs::CopyShort && n >= 8) {
                continue;  // CopyShort takes fewer than eight bytes
            }
            std::string out(source.size() + 8, kCanary);
            copy(out.data(), source.data(), n);
            EXPECT_EQ(out.substr(0, n), source.substr(0, n));
            EXPECT_EQ(out.substr(n), std::string(out.size() - n, kCanary));
        }
    }
}
