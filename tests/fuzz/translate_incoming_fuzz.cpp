// The incoming translator over a message file. Input: an options byte (bit i switches
// option i), a mode byte (bit 0: the host gives a header record, its raw headers being
// the file's header block; bit 1: it also gives that block as the Subject; bit 2: the
// subject buffer cannot be allocated; bit 3: no status record; bit 4: TranslateRawHeaders,
// the ninth option; bit 5: RepairCharsetLabels, the tenth; bit 6: TranslateLatin, the
// eleventh), three length bytes and that many bytes for the content type's version, type
// and subtype, then the file; TranslateBody is off, the body comes out byte for byte.
// With mode bit 7 the body is what is fuzzed instead (FuzzBody): a byte choosing the
// header block's Content-Type, then the body; TranslateBody on.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/exports.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/message_parts.h"
#include "tests/support/subject_window_fake.h"
#include "translate/translators.h"

namespace {

void* FailAllocation(std::size_t) {
    return nullptr;
}

std::string TakeText(const std::uint8_t*& data, std::size_t& size, std::size_t length) {
    length = std::min(length, size);
    std::string s = TextOf(data, length);
    data += length;
    size -= length;
    return s;
}

bool HasWordStartOrNul(const std::string& line) {
    return line.find("=?") != std::string::npos || line.find('\0') != std::string::npos;
}

bool HasHighByte(const std::string& line) {
    return std::any_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A line that may carry a word folded from the line before: blanks, then "=?".
bool MayContinueAWord(const std::string& line) {
    const std::size_t text = line.find_first_not_of(" \t");
    return text > 0 && text != std::string::npos && line.compare(text, 2, "=?") == 0;
}

// What the header blocks of the body mode declare.
constexpr const char* kContentTypes[] = {
    "",
    "Content-Type: text/plain\r\n",
    "Content-Type: text/plain; charset=koi8-r\r\n",
    "Content-Type: text/plain; charset=koi8-u\r\n",
    "Content-Type: text/plain; charset=windows-1251\r\n",
    "Content-Type: text/plain; charset=\"utf-8\"\r\n",
    "Content-Type: text/plain; charset=ibm866\r\n",
    "Content-Type: text/plain; charset=iso-8859-5\r\n",
    "Content-Type: text/plain; charset=x-mac-cyrillic\r\n",
    "Content-Type: text/plain; charset=iso-8859-1\r\n",
    "Content-Type: text/plain; charset=windows-1252\r\n",
    "Content-Type: text/plain; charset=us-ascii\r\n",
    "Content-Type: text/plain; charset=unknown-8bit\r\n",
    "Content-Type: text/plain; charset=gb2312\r\n",
    "Content-Type: text/html;\r\n\tcharset=koi8-r\r\n",
    "Content-Type: multipart/mixed; boundary=b\r\n",
    "Content-Type: multipart/alternative; boundary=\"=_a\"\r\n",
    "Content-Type: message/rfc822\r\n",
    "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: base64\r\n",
    "Content-Type: application/octet-stream\r\n",
};

// Control characters and '<' come only from ASCII text: a translation of 8-bit bytes
// never writes one.
std::size_t CountOfAsciiMarks(const std::string& s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F || b == '<';
    }));
}

// Whether `after` keeps the ASCII text of `line` before its first 8-bit byte and after
// its last (best fit may write ASCII between them).
bool KeepsAsciiEnds(const std::string& line, const std::string& after) {
    const auto high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    const auto first = std::find_if(line.begin(), line.end(), high);
    if (first == line.end()) {
        return after == line;
    }
    const auto last = std::find_if(line.rbegin(), line.rend(), high).base();
    const auto head = static_cast<std::size_t>(first - line.begin());
    const auto tail = static_cast<std::size_t>(line.end() - last);
    return after.size() >= head + tail && after.compare(0, head, line, 0, head) == 0 &&
           after.compare(after.size() - tail, tail, line, line.size() - tail, tail) == 0;
}

std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> lines(1);
    for (const char c : s) {
        lines.back() += c;
        if (c == '\n') {
            lines.emplace_back();
        }
    }
    return lines;
}

// One incoming translation of `message`: the result and the output file.
std::pair<ResultCode, std::string> TranslateFile(const std::string& message, bool hostBlock) {
    static const std::string inPath = ScratchPath("body-in");
    static const std::string outPath = ScratchPath("body-out");
    WriteWholeFile(inPath, message);
    const std::string raw = message.substr(0, message.find("\r\n\r\n") + 2);
    ContentTypeRecord contentType{28, "1.0", "text", "plain", 0, 0, 0};
    HeaderFields headers{};
    headers.rawHeaders = raw.c_str();
    MessageFileRecord input{20, kContextIncoming, &contentType, hostBlock ? &headers : nullptr,
                            inPath.c_str()};
    MessageFileRecord output{20, 0, nullptr, nullptr, outPath.c_str()};
    TranslatorRef translator{8, kIncomingTranslator};
    StatusReport status{16, 1, nullptr, 0};
    ResetSubjectWindow();
    const ResultCode r = ems_translate_file(nullptr, &translator, &input, 0, &output, &status);
    FUZZ_CHECK(ReadWholeFile(inPath) == message);
    return {r, ReadWholeFile(outPath)};
}

// The body pass: only bytes of 0x80 and above change, the header block stays, twice is
// once, and with TranslateBody off the body comes out byte for byte.
int FuzzBody(std::uint8_t options, const std::uint8_t* data, std::size_t size) {
    ResetOptionsToDefaults();
    OptionTable[kTranslateUtf8].value = options & 1;
    OptionTable[kRepairCharsetLabels].value = (options >> 1) & 1;
    OptionTable[kTranslateLatin].value = (options >> 2) & 1;
    const bool hostBlock = ((options >> 3) & 1) != 0;
    const std::string head = std::string("From: a@example.org\r\nSubject: plain\r\n") +
                             kContentTypes[TakeByte(data, size) % std::size(kContentTypes)];
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string message = head + "\r\n" + body;

    const auto [r, out] = TranslateFile(message, hostBlock);
    FUZZ_CHECK(r == Ok || r == NotTranslated);
    const std::string once = r == Ok ? out : message;
    FUZZ_CHECK(once.compare(0, head.size() + 2, head + "\r\n") == 0);
    const std::string translated = once.substr(head.size() + 2);
    FUZZ_CHECK(r == NotTranslated ? out == message : translated != body);
    // Line ends, controls and markup stay, each line's ASCII ends with them.
    FUZZ_CHECK(CountOfAsciiMarks(translated) == CountOfAsciiMarks(body));
    const std::vector<std::string> before = Lines(body);
    const std::vector<std::string> after = Lines(translated);
    FUZZ_CHECK(before.size() == after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        FUZZ_CHECK(KeepsAsciiEnds(before[i], after[i]));
    }
    // Twice is once.
    const auto [again, twice] = TranslateFile(once, hostBlock);
    FUZZ_CHECK(again == NotTranslated && twice == once);
    // Switched off: byte for byte.
    OptionTable[kTranslateBody].value = 0;
    const auto [off, copied] = TranslateFile(message, hostBlock);
    FUZZ_CHECK(off == NotTranslated && copied == message);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t options = TakeByte(data, size);
    SetOptionsFromBits(options);
    const std::uint8_t mode = TakeByte(data, size);
    if ((mode & 0x80) != 0) {
        return FuzzBody(options, data, size);
    }
    OptionTable[kTranslateRawHeaders].value = (mode >> 4) & 1;
    OptionTable[kRepairCharsetLabels].value = (mode >> 5) & 1;
    OptionTable[kTranslateLatin].value = (mode >> 6) & 1;
    const std::size_t lengths[3] = {TakeByte(data, size) % 121u, TakeByte(data, size) % 121u,
                                    TakeByte(data, size) % 121u};
    const std::string version = TakeText(data, size, lengths[0]);
    const std::string type = TakeText(data, size, lengths[1]);
    const std::string subtype = TakeText(data, size, lengths[2]);
    const std::string file(reinterpret_cast<const char*>(data), size);
    const MessageParts parts = SplitMessage(file);
    const std::string raw =
        TextOf(reinterpret_cast<const std::uint8_t*>(parts.head.data()), parts.head.size());

    static const std::string inPath = ScratchPath("incoming-in");
    static const std::string outPath = ScratchPath("incoming-out");
    WriteWholeFile(inPath, file);

    ContentTypeRecord contentType{28, version.c_str(), type.c_str(), subtype.c_str(), 0, 0, 0};
    HeaderFields headers{};
    headers.rawHeaders = raw.c_str();
    headers.subject = (mode & 2) != 0 ? raw.c_str() : nullptr;
    MessageFileRecord input{20, kContextIncoming, &contentType,
                            (mode & 1) != 0 ? &headers : nullptr, inPath.c_str()};
    MessageFileRecord output{20, 0, nullptr, nullptr, outPath.c_str()};
    TranslatorRef translator{8, kIncomingTranslator};
    StatusReport report{16, 1, nullptr, 0};
    StatusReport* status = (mode & 8) != 0 ? nullptr : &report;

    ResetSubjectWindow();
    const SubjectAllocator allocator = SubjectBufferAllocator;
    if ((mode & 4) != 0) {
        SubjectBufferAllocator = FailAllocation;
    }
    const ResultCode r = ems_translate_file(nullptr, &translator, &input, 0, &output, status);
    SubjectBufferAllocator = allocator;

    // The subject update wants its buffer only when it has a subject to decode.
    char* extracted = ExtractSubject(raw.c_str());
    const bool hasSubject = (mode & 2) != 0 || extracted != nullptr;
    std::free(extracted);
    const bool subjectUpdate = (mode & 1) != 0 && OptionOn(kCopyToSubjectWindow) && hasSubject;
    if ((mode & 4) != 0 && subjectUpdate) {
        FUZZ_CHECK(r == OutOfResources);
        FUZZ_CHECK(status == nullptr ||
                   (std::strcmp(status->message, kStatusNoMemory) == 0 && status->code == 2));
        FUZZ_CHECK(SubjectWindow().calls == 0);
        return 0;
    }
    FUZZ_CHECK(r == Ok || r == NotTranslated);
    FUZZ_CHECK(status == nullptr || (status->message == nullptr && status->cleared2 == 0));
    FUZZ_CHECK(SubjectWindow().calls <= (subjectUpdate ? 1 : 0));
    if (SubjectWindow().calls == 1) {
        // Best fit may make a text longer than its bytes, never beyond the working buffer.
        const bool bestFit = OptionOn(kTranslateLatin) && OptionOn(kTranslateHeaders);
        FUZZ_CHECK(SubjectWindow().text.size() <= (bestFit ? kLongestByteFit : 1) * raw.size());
    }

    // The body comes out byte for byte after the header lines and the empty line.
    const std::string out = ReadWholeFile(outPath);
    const std::string tail = parts.hasEmptyLine ? "\r\n" + parts.body : std::string();
    FUZZ_CHECK(out.size() >= tail.size() &&
               out.compare(out.size() - tail.size(), tail.size(), tail) == 0);
    const std::string head = out.substr(0, out.size() - tail.size());
    // Read back, the output has that same body: no header line became the empty line.
    const MessageParts written = SplitMessage(out);
    FUZZ_CHECK(written.hasEmptyLine == parts.hasEmptyLine && written.body == parts.body);

    const std::vector<std::string> lines = HeaderLines(parts.head);
    if (!OptionOn(kCombineMultiLines)) {
        if (r == NotTranslated) {
            FUZZ_CHECK(out == WithCrLf(parts.head) + tail);
        }
        // Every header line keeps its line end, but for a word folded onto the next
        // line, which joins the two; a line without an encoded word (or one holding a
        // NUL) comes out unchanged, in its place, unless raw 8-bit text in it may be
        // translated.
        const bool raw = OptionOn(kTranslateRawHeaders) && OptionOn(kTranslateHeaders);
        const std::vector<std::string> after = HeaderLines(head);
        const auto folds = std::count_if(lines.begin(), lines.end(), MayContinueAWord);
        FUZZ_CHECK(after.size() <= lines.size());
        FUZZ_CHECK(after.size() + static_cast<std::size_t>(folds) >= lines.size());
        std::size_t j = 0;
        for (const std::string& line : lines) {
            if (!HasWordStartOrNul(line) && !(raw && HasHighByte(line))) {
                while (j < after.size() && after[j] != line) {
                    ++j;
                }
                FUZZ_CHECK(j < after.size());
                ++j;
            }
        }
    }

    // Folded lines joined, when the whole header block is read in whole lines.
    const bool wholeLines = parts.head.find('\0') == std::string::npos &&
                            std::all_of(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.size() < 1022; });
    if (OptionOn(kCombineMultiLines) && r == NotTranslated && wholeLines) {
        FUZZ_CHECK(out == JoinedWithCrLf(parts.head) + tail);
    }

    if (r == Ok) {
        const ContentTypeRecord* ct = output.contentType;
        FUZZ_CHECK(ct != nullptr && ct->size == 28);
        FUZZ_CHECK(ct->reserved5 == 0 && ct->reserved6 == 0 && ct->reserved7 == 0);
        FUZZ_CHECK(version.substr(0, 9) == ct->version);
        FUZZ_CHECK(type.substr(0, 49) == ct->type);
        FUZZ_CHECK(subtype.substr(0, 99) == ct->subtype);
    } else {
        FUZZ_CHECK(output.contentType == nullptr);
    }
    return 0;
}
