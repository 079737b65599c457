/*
 * Takes the subject from the message record, or cuts it out of the raw headers when the record has
 * none, decodes it into a working buffer and hands that to the subject box. With copying off, or
 * no subject to be had, the update ends early with Ok and the box is left as it was.
 */
#include <cstdlib>
#include <cstring>

#include "decode/header_block.h"
#include "decode/scanner.h"
#include "translate/scan_modes.h"
#include "translate/translators.h"

SubjectAllocator SubjectBufferAllocator = std::malloc;

namespace {

constexpr char kSubjectTag[] = "Subject:";

}  // namespace

char* ExtractSubject(const char* rawHeaders) {
    if (rawHeaders == nullptr) {
        return nullptr;
    }
    // Exact case: "subject:" is not the header.
    const char* field =
        FindField(rawHeaders, kSubjectTag, sizeof kSubjectTag - 1, NameCase::Exact).at;
    if (field == nullptr) {
        return nullptr;
    }
    const char* value = field + sizeof kSubjectTag - 1;
    // One space after the colon is dropped; further ones belong to the value.
    if (*value == ' ') {
        ++value;
    }
    const auto length = static_cast<std::size_t>(SubjectValueEnd(value) - value);
    // Unfolding never lengthens the value, so its raw length plus the terminator is enough.
    auto* subject = static_cast<char*>(std::malloc(length + 1));
    if (subject == nullptr) {
        return nullptr;
    }
    // Unfold: CR LF becomes one space, then any other CR or LF a space.
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = value[i];
        // `c` still holds the CR when the LF is skipped, so the pair yields one space. The blank
        // that starts a folded line is kept: "a\r\n b" becomes "a", two spaces, "b".
        if (c == '\r' && i + 1 < length && value[i + 1] == '\n') {
            ++i;
        }
        subject[n++] = (c == '\r' || c == '\n') ? ' ' : c;
    }
    subject[n] = '\0';
    return subject;
}

ResultCode UpdateSubjectWindow(const SubjectSwitches& on, const MessageFileRecord* input,
                               const DecodeContext& context, StatusReport* status) {
    if (!on.copy || input->headers == nullptr) {
        return Ok;
    }
    // Stays null when the record supplies the subject, so the frees below never touch the host's
    // string.
    char* extracted = nullptr;
    const char* subject = input->headers->subject;
    if (subject == nullptr) {
        extracted = ExtractSubject(input->headers->rawHeaders);
        subject = extracted;
    }
    if (subject == nullptr) {
        return Ok;
    }
    const std::size_t length = std::strlen(subject);
    // Without best fit the decoded subject is never longer than its source; with it, it
    // may be («½» is "1/2").
    const std::size_t size = DecodedSizeFor(length, false, WritesBestFit(context.switches));
    // Released with std::free, so a swapped allocator must return memory that std::free accepts,
    // or null.
    auto* buffer = static_cast<char*>(SubjectBufferAllocator(size));
    if (buffer == nullptr) {
        std::free(extracted);
        if (status != nullptr) {
            status->message = kStatusNoMemory;
            status->code = kStatusNoMemoryCode;
        }
        return OutOfResources;
    }
    const DecodeResult r =
        DecodeEncodedWords(context, kSubjectMode, subject, length, buffer).result;
    if (SomethingDecoded(r)) {
        SetSubjectWindowText(buffer);
    } else if (r == DecodeResult::NothingEncoded && on.copyPlain) {
        // A plain subject, whether TranslateHeaders is on or not.
        if (const Charset* charset = context.message.plainSubject) {
            // `length` is the source's, which fits here because nothing was decoded.
            TranslateBytes(reinterpret_cast<unsigned char*>(buffer), *charset, length);
        }
        SetSubjectWindowText(buffer);
    }
    std::free(buffer);
    std::free(extracted);
    // Ok even when the subject box was not found: the window step's result is not passed on.
    return Ok;
}
