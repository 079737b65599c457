#include <cstdlib>
#include <cstring>

#include "decode/ascii.h"
#include "decode/byte_runs.h"
#include "decode/header_text.h"
#include "decode/scanner.h"
#include "settings/options.h"
#include "translate/translators.h"

SubjectAllocator SubjectBufferAllocator = std::malloc;

namespace {

constexpr char kSubjectTag[] = "Subject:";

// The value ends at a line feed followed by a letter (the next header); any other
// character after a line feed continues it.
const char* ValueEnd(const char* value) {
    const char* p = value;
    for (;;) {
        const char* lf = std::strchr(p, '\n');
        if (lf == nullptr) {
            return p + std::strlen(p);
        }
        if (lf[1] == '\0') {
            return (lf > value && lf[-1] == '\r') ? lf - 1 : lf;
        }
        if (IsAsciiLetter(lf[1])) {
            return lf;
        }
        p = lf + 1;
    }
}

}  // namespace

char* ExtractSubject(const char* rawHeaders) {
    if (rawHeaders == nullptr) {
        return nullptr;
    }
    // Exact case: "subject:" is not the header.
    const char* header = FindHeaderName(rawHeaders, kSubjectTag, sizeof kSubjectTag - 1, false).at;
    if (header == nullptr) {
        return nullptr;
    }
    const char* value = header + sizeof kSubjectTag - 1;
    if (*value == ' ') {
        ++value;
    }
    const auto length = static_cast<std::size_t>(ValueEnd(value) - value);
    auto* subject = static_cast<char*>(std::malloc(length + 1));
    if (subject == nullptr) {
        return nullptr;
    }
    // Unfold: CR LF becomes one space, then any other CR or LF a space.
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = value[i];
        if (c == '\r' && i + 1 < length && value[i + 1] == '\n') {
            ++i;
        }
        subject[n++] = (c == '\r' || c == '\n') ? ' ' : c;
    }
    subject[n] = '\0';
    return subject;
}

ResultCode UpdateSubjectWindow(const MessageFileRecord* input, HeaderDecoder& decoder,
                               StatusReport* status) {
    if (!OptionOn(kCopyToSubjectWindow) || input->headers == nullptr) {
        return Ok;
    }
    const char* rawHeaders = input->headers->rawHeaders;
    char* extracted = nullptr;
    const char* subject = input->headers->subject;
    if (subject == nullptr) {
        extracted = ExtractSubject(rawHeaders);
        subject = extracted;
    }
    if (subject == nullptr) {
        return Ok;
    }
    const std::size_t length = std::strlen(subject);
    // With HTML escaping off the decoded subject is never longer than its source.
    auto* buffer = static_cast<char*>(SubjectBufferAllocator(length + 1));
    if (buffer == nullptr) {
        std::free(extracted);
        if (status != nullptr) {
            status->message = kStatusNoMemory;
            status->code = kStatusNoMemoryCode;
        }
        return OutOfResources;
    }
    // Raw 8-bit text in the subject is in the header block's raw charset.
    const bool raw = TranslatesRawText(decoder);
    if (raw && byte_runs::HasHighByte(subject, subject + length)) {
        ResolveRawCharset(decoder, input->path, input->headers->subject);
    }
    const DecodeResult r =
        DecodeEncodedWords(decoder, kSubjectMode, subject, length, buffer).result;
    if (SomethingDecoded(r)) {
        SetSubjectWindowText(buffer);
    } else if (r == DecodeResult::NothingEncoded && OptionOn(kCopyPlainToSubjectWindow)) {
        // A plain subject: translated by the raw charset as the scanner read it, or,
        // without raw translation, in the charset the message declares, if any,
        // whether TranslateHeaders is on or not.
        if (!raw) {
            const DeclaredLookup& declared = DeclaredCharsetOf(decoder);
            if (declared.status == DeclaredStatus::Found) {
                TranslateBytes(reinterpret_cast<unsigned char*>(buffer), declared.charset, length);
            }
        }
        SetSubjectWindowText(buffer);
    }
    std::free(buffer);
    std::free(extracted);
    return Ok;
}
