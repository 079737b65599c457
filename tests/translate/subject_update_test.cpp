// The subject update: where the subject comes from, how it is decoded, when the
// subject box gets it.
#include <cstring>

#include "tests/support/translate_files.h"
#include "translate/translators.h"

namespace {

// These tests pin the way of a subject from the host's record or the raw header block into the
// subject box. ExtractSubject cuts the value out of the raw headers and hands back a heap string
// that the caller frees. The fixture tests then run the whole update, with the recording
// SubjectWindow() counting calls and keeping the text, so it is reset wherever rows share one
// test. Options and the replaceable SubjectBufferAllocator are global state and have to be set
// before the update runs. The last test goes through a complete file translation to show that a
// failing subject box does not affect it.
TEST(ExtractSubject, Values) {
    const struct {
        const char* why;
        const char* raw;
        const char* value;  // null: none
    } rows[] = {
        {"folded, no host subject",
         "From: a\r\nSubject: =?koi8-r?B?8sXT?=\r\n =?koi8-r?B?8sXT?=\r\nTo: b\r\n",
         "=?koi8-r?B?8sXT?=  =?koi8-r?B?8sXT?= "},
        {"X-Subject is skipped, no space after the colon", "X-Subject: no\r\nSubject:yes\r\n",
         "yes"},
        {"the search is case-sensitive", "subject: lower case\r\n", nullptr},
        {"no subject at all", "From: a\r\nTo: b\r\n", nullptr},
        {"Subject: inside a value is not a header", "X-A: Subject: no\r\n", nullptr},
        {"a hyphen or a digit continues the value", "Subject: a\r\n-b\r\n2c\r\nTo: d\r\n",
         "a -b 2c "},
        {"an empty line does not end the value", "Subject: x\r\n\r\n1 body\r\nbody2\r\n",
         "x  1 body "},
        {"a continuation keeps its indentation", "Subject: a\r\n\tb", "a \tb"},
        {"the kept CR becomes a trailing space", "Subject: Hello\r\nFrom: a", "Hello "},
        {"a final line end is dropped", "Subject: last line\r\n", "last line"},
        {"a final bare line feed too", "Subject: last line\n", "last line"},
        {"bare line feeds leave no trailing space", "Subject: Hello\nFrom: a", "Hello"},
        {"the value may run to the end", "To: a\r\nSubject: open", "open"},
        {"an empty value", "Subject:\r\nTo: a", " "},
        {"only one space is skipped", "Subject:   two\r\n", "  two"},
        {"bytes above 0x7F continue the value", "Subject: a\r\n\xC1\r\nTo: b", "a \xC1 "},
        {"a lone CR inside becomes a space", "Subject: a\rb\r\n", "a b"},
        // A letter starts the next header; any other character continues the value.
        {"Z starts the next header", "Subject: a\r\nZ-Spam-Score: 5\r\n", "a "},
        {"z starts the next header", "Subject: a\r\nz: 5\r\n", "a "},
        {"A starts the next header", "Subject: a\r\nA: 5\r\n", "a "},
        {"@ continues the value", "Subject: a\r\n@b\r\nTo: c", "a @b "},
        {"[ continues the value", "Subject: a\r\n[b\r\nTo: c", "a [b "},
        {"` continues the value", "Subject: a\r\n`b\r\nTo: c", "a `b "},
        {"{ continues the value", "Subject: a\r\n{b\r\nTo: c", "a {b "},
    };
    // A line feed is dropped and a CR turns into a space, so each folded CR LF leaves one space:
    // "a\r\n-b\r\n2c\r\nTo: d" gives "a -b 2c ", the last space coming from the CR before "To".
    // When the text ends right after a line end, that line end goes entirely, so "last line\r\n"
    // has no trailing space.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        char* value = ExtractSubject(row.raw);
        // Null means that no Subject header was found. A header with an empty value is a different
        // case: "Subject:\r\nTo: a" gives " ", the kept CR.
        if (row.value == nullptr) {
            EXPECT_EQ(value, nullptr);
        } else {
            // A null here ends the test, since the comparison below needs a string.
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, row.value);
        }
        // The value is the caller's to free. On the rows that expect null this does nothing.
        std::free(value);
    }
    EXPECT_EQ(ExtractSubject(nullptr), nullptr);
}

// Has no Subject line, so it serves only to declare the charset for a subject that the host
// supplies: the plain bytes F2 D5 D3 are read as KOI8-R and come out as D0 F3 F1.
constexpr char kKoiPlainRaw[] = "From: a\r\nContent-Type: text/plain; charset=koi8-r\r\n";

TEST_F(SubjectUpdateTest, WhatReachesTheSubjectBox) {
    const struct {
        const char* why;
        const char* subject;
        const char* raw;
        // Governs subjects without an encoded word. The same KOI8-R bytes reach the box with true
        // and leave it untouched with false.
        bool copyPlain;
        // Tells an empty subject from no update at all: both leave the text "", but the first
        // makes one call and the second none.
        int calls;
        const char* text;
    } rows[] = {
        {"the host's subject, decoded and translated", "Re: =?koi8-r?B?8tXT?=", nullptr, true, 1,
         "Re: \xD0\xF3\xF1"},
        {"partly decodable still goes in", "=?koi8-r?B?8tXT?= =?koi8-r?X?a?=", nullptr, true, 1,
         "\xD0\xF3\xF1 =?koi8-r?X?a?="},
        {"extracted when the host has none (adjacent words joined)", nullptr,
         "From: a\r\nSubject: =?koi8-r?B?8sXT?=\r\n =?koi8-r?B?8sXT?=\r\nTo: b\r\n", true, 1,
         "\xD0\xE5\xF1\xD0\xE5\xF1 "},
        {"a plain KOI8-R subject by the declared charset", "\xF2\xD5\xD3", kKoiPlainRaw, true, 1,
         "\xD0\xF3\xF1"},
        {"a plain subject stays alone when plain copying is off", "\xF2\xD5\xD3", kKoiPlainRaw,
         false, 0, ""},
        {"no declared charset: the plain text as it is", "plain", "From: a\r\n", true, 1, "plain"},
        {"an empty subject is a subject", "", nullptr, true, 1, ""},
        {"nothing decodable leaves the box alone", "=?koi8-r?X?abc?=", nullptr, true, 0, ""},
        {"no subject anywhere", nullptr, "From: a\r\n", true, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // Calls are counted per row, so the count and text of the row before must be gone.
        ResetSubjectWindow();
        SetOption(kCopyPlainToSubjectWindow, row.copyPlain ? 1 : 0);
        // The result is Ok on each row, also where nothing reaches the box. A subject that is
        // missing or cannot be decoded is not an error.
        EXPECT_EQ(Update(row.subject, row.raw), Ok);
        EXPECT_EQ(SubjectWindow().calls, row.calls);
        EXPECT_EQ(SubjectWindow().text, row.text);
    }
}

TEST_F(SubjectUpdateTest, SwitchedOffOrWithoutHeadersNothingHappens) {
    // The subject would decode, so the zero calls come from the switch alone.
    SetOption(kCopyToSubjectWindow, 0);
    EXPECT_EQ(Update("=?koi8-r?B?8tXT?=", nullptr), Ok);
    EXPECT_EQ(SubjectWindow().calls, 0);

    // Switched on again, so that the second zero can come only from the missing header record.
    SetOption(kCopyToSubjectWindow, 1);
    // The fourth field, the header record, is null. The update must return before it looks for a
    // subject or raw headers there.
    const MessageFileRecord input{20, kContextIncoming, nullptr, nullptr, "unused"};
    EXPECT_EQ(
        UpdateSubjectWindow(SubjectSwitchesFromOptions(), &input, HostHeaders(nullptr), nullptr),
        Ok);
    EXPECT_EQ(SubjectWindow().calls, 0);
}

TEST_F(SubjectUpdateTest, TheHostsSubjectIsNeverChanged) {
    // A writable array, so a translation done in place would show in the comparison below. It
    // holds both kinds of text that get changed, an encoded word and a plain KOI8-R byte.
    char subject[] = "=?koi8-r?B?8tXT?= \xF2";
    const std::string before = subject;
    EXPECT_EQ(Update(subject, kKoiPlainRaw), Ok);
    EXPECT_EQ(std::string(subject), before);
    // Shows that the subject really was processed and not merely skipped.
    EXPECT_EQ(SubjectWindow().calls, 1);
}

TEST_F(SubjectUpdateTest, AFailedAllocationIsReported) {
    // Each request for the working buffer now fails.
    SubjectBufferAllocator = [](std::size_t) -> void* { return nullptr; };
    // The subject comes from the raw headers here; the second half of the test takes the host's
    // subject "x" instead.
    EXPECT_EQ(Update(nullptr, "Subject: =?koi8-r?B?8tXT?=\r\n"), OutOfResources);
    EXPECT_STREQ(status_.message, "Not enough memory");
    EXPECT_EQ(status_.code, 2);
    EXPECT_EQ(SubjectWindow().calls, 0);
    // Without a status record the result says it alone.
    headers_.rawHeaders = nullptr;
    // Plain text needs the working buffer too, so even "x" meets the failing allocator.
    headers_.subject = "x";
    const MessageFileRecord input{20, kContextIncoming, nullptr, &headers_, "unused"};
    EXPECT_EQ(
        UpdateSubjectWindow(SubjectSwitchesFromOptions(), &input, HostHeaders(nullptr), nullptr),
        OutOfResources);
}

// The working buffer is the subject's length and its terminator: the decoded subject,
// never longer, fits it exactly, and nothing is written past it. With TranslateLatin, best
// fit may make it longer: three bytes a character («½» in a Latin-1 Q word's literal byte). The
// allocation has a guard behind it, looked at when the subject box gets the text (before it is
// freed).
struct GuardedBuffer {
    static constexpr std::size_t kGuard = 16;
    static constexpr unsigned char kByte = 0xA5;
    // The allocator and the inspector are static functions without an object, so what one records
    // for the other has to live in static members.
    inline static std::size_t requested = 0;
    inline static unsigned char* block = nullptr;
    inline static bool guardIntact = false;
    static void* Allocate(std::size_t size) {
        requested = size;
        block = static_cast<unsigned char*>(std::malloc(size + kGuard));
        // The whole block is filled, and the guard is the 16 bytes from block[size] on. A
        // terminator written one byte too far would turn block[size] from A5 into 00.
        std::memset(block, kByte, size + kGuard);
        return block;
    }
    static void Inspect(const char* text) {
        // The box must be given the very block that Allocate returned. With another buffer the
        // guard would prove nothing.
        guardIntact = reinterpret_cast<const unsigned char*>(text) == block;
        for (std::size_t i = 0; i < kGuard; ++i) {
            // Once false, the flag stays false for the rest of the loop.
            guardIntact = guardIntact && block[requested + i] == kByte;
        }
    }
};

TEST_F(SubjectUpdateTest, TheWorkingBufferHoldsTheSubjectExactly) {
    const struct {
        const char* why;
        const char* subject;
        const char* raw;
    } rows[] = {
        {"an encoded word", "=?koi8-r?B?8tXT?=", nullptr},
        {"a Q word with every byte encoded", "=?koi8-r?Q?=F2=D5=D3?=", nullptr},
        {"plain text by the declared charset", "\xF2\xD5\xD3 x", kKoiPlainRaw},
        {"UTF-8 and plain text", "=?utf-8?B?0J/RgNC40LLQtdGC?= and more", nullptr},
        // Ten literal «½» of 1 byte each: "1/2" ten times, longer than the whole subject.
        {"best fit longer than the subject",
         "=?l1?Q?\xBD\xBD\xBD\xBD\xBD\xBD\xBD\xBD\xBD\xBD?=", nullptr},
        {"UTF-8 best fit longer", "=?utf-8?B?wr3CvcK9?=", nullptr},
    };
    for (const int latin : {0, 1}) {
        SetOption(kTranslateLatin, latin);
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << row.why << ", TranslateLatin=" << latin);
            ResetSubjectWindow();
            SubjectWindow().inspect = GuardedBuffer::Inspect;
            SubjectBufferAllocator = GuardedBuffer::Allocate;
            // Starts as false, so a run in which the inspector is not called fails as well.
            GuardedBuffer::guardIntact = false;
            ASSERT_EQ(Update(row.subject, row.raw), Ok);
            const std::size_t length = std::strlen(row.subject);
            // The 17 characters of "=?koi8-r?B?8tXT?=" ask for 18 bytes, or 52 with
            // TranslateLatin. The ten «½» show why: their subject is 19 characters long, but the
            // result takes 30 bytes, which 20 would not hold and 58 do.
            EXPECT_EQ(GuardedBuffer::requested, latin != 0 ? 3 * length + 1 : length + 1);
            EXPECT_EQ(SubjectWindow().calls, 1);
            EXPECT_TRUE(GuardedBuffer::guardIntact)
                << "written past the buffer, or another one used";
        }
    }
}

TEST_F(SubjectUpdateTest, AMissingWindowDoesNotStopTheTranslation) {
    Input("Subject: =?koi8-r?B?8tXT?=\r\n\r\nbody");
    HeaderFields headers{28, nullptr, nullptr, "=?koi8-r?B?8tXT?=", nullptr, nullptr, nullptr};
    // Six different failure results from the subject box; none of them may reach the result or the
    // output file.
    for (int step = -1; step >= -6; --step) {
        SCOPED_TRACE(step);
        ResetSubjectWindow();
        SubjectWindow().result = step;
        const Translation t =
            Translate(kIncomingTranslator, kContextIncoming, input_, Path("out.msg"), &headers);
        EXPECT_EQ(t.result, Ok);
        EXPECT_EQ(t.output, "Subject: \xD0\xF3\xF1\r\n\r\nbody");
        // The box was tried once and not again after its failure.
        EXPECT_EQ(SubjectWindow().calls, 1);
    }
    ExpectInputUnchanged();
}

}  // namespace
