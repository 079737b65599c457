// Both translators with faults put into their message files: reads and writes that fail
// or come up short at a chosen place, closes that fail; and after every pass, whatever
// its result, nothing the plug-in opened is still open.
#include <sys/stat.h>

#include <cstdio>
#include <limits>
#include <map>
#include <string>

#include "tests/support/translate_files.h"
#include "translate/message_stream.h"

namespace {

constexpr char kFileError[] = "Can't work with one or more intermediate files";
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kAtRow = kNone - 1;  // a cut placed where the row of the table says

// A fault, by byte offset: into the input for reads, into the output the pass writes
// when nothing fails for writes.
struct Fault {
    std::size_t readStep = 0;      // every read gets at most this many bytes (0: what it asks)
    std::size_t readCut = kNone;   // the read that reaches this input offset stops there,
    bool readCutFails = false;     // with a read error; else it is only short
    std::size_t writeCut = kNone;  // the write that reaches this output offset writes up to
                                   // it and fails: the disk is full
    bool outputCloseFails = false;
    bool inputCloseFails = false;
    bool rewindFails = false;  // the input cannot be read again from its start
};

// The library's calls with the fault of the moment put in; errors stay, as a failing
// disk's do.
struct FaultLayer {
    Fault fault;
    std::FILE* input;
    std::FILE* output;
    std::size_t read;     // input bytes handed out
    std::size_t written;  // output bytes written
    bool readFailed;
    bool writeFailed;
    bool fired;  // the fault took effect (a row whose fault never fires shows nothing)
};
FaultLayer gLayer;

std::FILE* FaultyOpen(const char* path, const char* mode) {
    std::FILE* file = kLibraryFileCalls.open(path, mode);
    (mode[0] == 'r' ? gLayer.input : gLayer.output) = file;
    return file;
}

std::size_t FaultyRead(void* buffer, std::size_t size, std::size_t count, std::FILE* file) {
    if (file != gLayer.input || size != 1) {
        return kLibraryFileCalls.read(buffer, size, count, file);
    }
    if (gLayer.readFailed) {
        return 0;
    }
    Fault& f = gLayer.fault;
    std::size_t want = count;
    if (f.readStep != 0 && want > f.readStep) {
        want = f.readStep;
        gLayer.fired = true;
    }
    // A short read stops inside the call; a failing one may stop at its first byte.
    const bool cut = f.readCut != kNone && gLayer.read + want > f.readCut &&
                     (f.readCutFails || f.readCut > gLayer.read);
    if (cut) {
        want = f.readCut - gLayer.read;
    }
    const std::size_t n = kLibraryFileCalls.read(buffer, 1, want, file);
    gLayer.read += n;
    if (cut && n == want) {
        gLayer.fired = true;
        gLayer.readFailed = f.readCutFails;
        f.readCut = kNone;
    }
    return n;
}

std::size_t FaultyWrite(const void* buffer, std::size_t size, std::size_t count, std::FILE* file) {
    const std::size_t cut = gLayer.fault.writeCut;
    if (file != gLayer.output || size != 1 || cut == kNone || gLayer.written + count <= cut) {
        const std::size_t n = kLibraryFileCalls.write(buffer, size, count, file);
        gLayer.written += n * size;
        return n;
    }
    const std::size_t n = kLibraryFileCalls.write(buffer, 1, cut - gLayer.written, file);
    gLayer.written += n;
    gLayer.writeFailed = true;
    gLayer.fired = true;
    return n;
}

int FaultyClose(std::FILE* file) {
    const bool fail = (file == gLayer.input && gLayer.fault.inputCloseFails) ||
                      (file == gLayer.output && gLayer.fault.outputCloseFails);
    (file == gLayer.input ? gLayer.input : gLayer.output) = nullptr;
    const int r = kLibraryFileCalls.close(file);  // the file is closed either way
    gLayer.fired = gLayer.fired || fail;
    return fail ? EOF : r;
}

int FaultyError(std::FILE* file) {
    if ((file == gLayer.input && gLayer.readFailed) ||
        (file == gLayer.output && gLayer.writeFailed)) {
        return 1;
    }
    return kLibraryFileCalls.error(file);
}

// A rewound input is read from its start again: the offsets the cuts count start there too.
int FaultyRewind(std::FILE* file) {
    if (file == gLayer.input && gLayer.fault.rewindFails) {
        gLayer.fired = true;
        return -1;
    }
    gLayer.read = file == gLayer.input ? 0 : gLayer.read;
    return kLibraryFileCalls.rewind(file);
}

constexpr FileCalls kFaultyCalls{FaultyOpen,  FaultyRead,  FaultyWrite,
                                 FaultyClose, FaultyError, FaultyRewind};

// Where in a message a fault goes.
enum class At {
    Start,
    MidHeaders,   // half way to the empty line
    FirstLineLf,  // between the first line's CR and its LF
    EmptyLine,    // the empty line's CR
    EmptyLineLf,  // between the empty line's CR and its LF
    Body,         // half way through the body
    SecondBlock,  // where the second full read or write starts
    End,          // the end of the file
};

std::size_t OffsetIn(const std::string& bytes, At at) {
    const std::size_t empty = bytes.find("\r\n\r\n") + 2;
    switch (at) {
        case At::Start:
            return 0;
        case At::MidHeaders:
            return empty / 2;
        case At::FirstLineLf:
            return bytes.find("\r\n") + 1;
        case At::EmptyLine:
            return empty;
        case At::EmptyLineLf:
            return empty + 1;
        case At::Body:
            return (empty + 2 + bytes.size()) / 2;
        case At::SecondBlock:
            return kStreamBlockSize;
        case At::End:
            return bytes.size();
    }
    return kNone;
}

// The messages of the table. Small: everything in one read and one write, with raw
// 8-bit header text (without the host's raw header block the incoming translator weighs
// the header lines for their charset first), a line longer than one piece and a body of
// odd bytes. Long headers: more than one block of header lines even once decoded, so a
// write is made before the empty line is read (and, weighed first, the input is read
// again from its start). Long body: three blocks of body behind a short header
// block, the body copied block by block. Text body: three blocks of text parts in KOI8-R
// and UTF-8, translated as they stream.
enum class Shape { Small, LongHeaders, LongBody, TextBody };

// Every byte value, NUL, CR, LF and Ctrl-Z among them, in an order that repeats only
// after 64 KiB, and the ends of lines that a line reader would trip on.
std::string OddBytes(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<char>((i * 7 + (i >> 16)) & 0xFF);
    }
    return bytes + "\r\n\r\x1a\n\r";
}

std::string MakeMessage(Shape shape) {
    switch (shape) {
        case Shape::Small:
            return "From: =?koi8-r?B?8tXT?= <a@example.org>\r\n"
                   "X-Raw: \xF2\xD5\xD3\r\n"
                   "X-Long: " +
                   std::string(1100, 'x') +
                   " =?koi8-r?Q?=F2?=\r\n"
                   "Subject: =?koi8-r?Q?=F2=D5=D3?= and more\r\n"
                   "\r\n"
                   "body line\r\n\rlone CR, bare LF\n\x1a Ctrl-Z\r\n";
        case Shape::LongHeaders: {
            std::string message;
            for (int i = 0; i < 20000; ++i) {
                char line[96];
                std::snprintf(line, sizeof line,
                              "Received: from relay-%05d.example.org by mx; =?koi8-r?B?8tXT?=\r\n",
                              i);
                message += line;
            }
            return message + "\r\n" + OddBytes(kStreamBlockSize * 3 / 2);
        }
        case Shape::LongBody:
            return "From: a\r\nSubject: =?koi8-r?B?8tXT?=\r\n\r\n" + OddBytes(kStreamBlockSize * 3);
        case Shape::TextBody: {
            // «Привет, как дела?» in KOI8-R and in UTF-8, line after line.
            const std::string koi = "\xF0\xD2\xC9\xD7\xC5\xD4, \xCB\xC1\xCB \xC4\xC5\xCC\xC1?\r\n";
            const std::string utf8 =
                "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBA\xD0\xB0\xD0\xBA "
                "\xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB0?\r\n";
            std::string message =
                "From: a\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                "Content-Type: text/plain; charset=koi8-r\r\n\r\n";
            while (message.size() < kStreamBlockSize * 3 / 2) {
                message += koi;
            }
            message += "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
            while (message.size() < kStreamBlockSize * 3) {
                message += utf8;
            }
            return message + "--b--\r\n";
        }
    }
    return {};
}

const std::string& MessageOf(Shape shape) {
    static const std::map<Shape, std::string> messages = {
        {Shape::Small, MakeMessage(Shape::Small)},
        {Shape::LongHeaders, MakeMessage(Shape::LongHeaders)},
        {Shape::LongBody, MakeMessage(Shape::LongBody)},
        {Shape::TextBody, MakeMessage(Shape::TextBody)},
    };
    return messages.at(shape);
}

// How a pass is run: the incoming translator without and with the host's raw header
// block, the outgoing one stamping, and copying (the stamp switched off).
enum class Pass { Incoming, IncomingRawBlock, Outgoing, Copy };

class FileFaultLayerTest : public MessageFileTest, public ::testing::WithParamInterface<Pass> {
protected:
    void TearDown() override {
        MessageFileCalls = kLibraryFileCalls;
        MessageFileTest::TearDown();
    }

    // One pass over the message of `shape` with `fault` put in; checks that nothing stays
    // open and that the input is as it was.
    Translation Run(Shape shape, const Fault& fault) {
        const std::string& message = MessageOf(shape);
        const std::string in = Path(shape == Shape::Small         ? "small.msg"
                                    : shape == Shape::LongHeaders ? "long-headers.msg"
                                    : shape == Shape::LongBody    ? "long-body.msg"
                                                                  : "text-body.msg");
        if (!std::filesystem::exists(in)) {
            WriteBytesTo(in, message);
        }
        const bool incoming = GetParam() == Pass::Incoming || GetParam() == Pass::IncomingRawBlock;
        SetOption(kAppendPluginVersion, GetParam() == Pass::Copy ? 0 : 1);
        char raw[] = "From: a\r\nX-Raw: \xF2\xD5\xD3\r\n";
        HeaderFields headers{28, nullptr, nullptr, nullptr, nullptr, nullptr, raw};
        gLayer = FaultLayer{fault, nullptr, nullptr, 0, 0, false, false, false};
        MessageFileCalls = kFaultyCalls;
        const std::ptrdiff_t before = OpenDescriptors();
        const Translation t =
            Translate(incoming ? kIncomingTranslator : kOutgoingTranslator,
                      incoming ? kContextIncoming : kContextOutgoing, in, Path("out.msg"),
                      GetParam() == Pass::IncomingRawBlock ? &headers : nullptr);
        EXPECT_EQ(OpenDescriptors(), before) << "a file of the pass is still open";
        MessageFileCalls = kLibraryFileCalls;
        EXPECT_TRUE(ReadBytes(in) == message) << "the input changed";
        return t;
    }

    // The pass over the message with nothing put in.
    const Translation& Clean(Shape shape) {
        auto found = clean_.find(shape);
        if (found == clean_.end()) {
            found = clean_.emplace(shape, Run(shape, Fault{})).first;
            EXPECT_FALSE(gLayer.fired);
            EXPECT_EQ(found->second.message, nullptr);
        }
        return found->second;
    }

    std::map<Shape, Translation> clean_;
};

enum class Outcome {
    Same,        // the result and output of the pass with nothing put in
    ReadError,   // 5 and the file error message
    WriteError,  // 6 and the message
    CloseError,  // 2 and the message
};

struct FaultRow {
    const char* why;
    Shape shape;
    At at;  // where the read or write cut goes (for the row's kind of fault)
    Fault fault;
    Outcome outcome;
};

// The cut of `row` placed: a read cut in the input, a write cut in the clean output.
Fault Placed(const FaultRow& row, const std::string& input, const std::string& cleanOutput) {
    Fault f = row.fault;
    if (f.readCut == kAtRow) {
        f.readCut = OffsetIn(input, row.at);
    }
    if (f.writeCut == kAtRow) {
        f.writeCut = OffsetIn(cleanOutput, row.at);
    }
    return f;
}

constexpr Fault ReadFails(std::size_t step = 0) {
    return Fault{step, kAtRow, true, kNone, false, false};
}
constexpr Fault ReadShort() {
    return Fault{0, kAtRow, false, kNone, false, false};
}
constexpr Fault EveryRead(std::size_t step) {
    return Fault{step, kNone, false, kNone, false, false};
}
constexpr Fault DiskFull() {
    return Fault{0, kNone, false, kAtRow, false, false};
}
constexpr Fault CloseFails(bool output) {
    return Fault{0, kNone, false, kNone, output, !output};
}

const FaultRow kFaultRows[] = {
    // Read errors: 5 wherever they come.
    {"the first read fails", Shape::Small, At::Start, ReadFails(), Outcome::ReadError},
    {"the first read fails half way through the header block", Shape::Small, At::MidHeaders,
     ReadFails(), Outcome::ReadError},
    {"a later read fails in the middle of the header block", Shape::Small, At::MidHeaders,
     ReadFails(1), Outcome::ReadError},
    {"the read of the empty line fails", Shape::Small, At::EmptyLine, ReadFails(1),
     Outcome::ReadError},
    {"the read of the empty line's LF fails, its CR read", Shape::Small, At::EmptyLineLf,
     ReadFails(1), Outcome::ReadError},
    {"the read that would find the end fails", Shape::Small, At::End, ReadFails(),
     Outcome::ReadError},
    {"a read of 4 KiB fails in the middle of a long header block", Shape::LongHeaders,
     At::MidHeaders, ReadFails(4096), Outcome::ReadError},
    {"the second block's read fails, reading nothing", Shape::LongHeaders, At::SecondBlock,
     ReadFails(), Outcome::ReadError},
    {"the second read fails in the body, after the first block was copied", Shape::LongBody,
     At::SecondBlock, ReadFails(), Outcome::ReadError},
    {"a read fails part way through a later block of the body", Shape::LongBody, At::Body,
     ReadFails(), Outcome::ReadError},
    {"a read fails in the middle of a translated text", Shape::TextBody, At::Body, ReadFails(),
     Outcome::ReadError},
    // Both: the read error is the one told.
    {"a read fails in the header block, then the disk is full", Shape::Small, At::MidHeaders,
     Fault{0, kAtRow, true, 0, false, false}, Outcome::ReadError},
    // Short reads: fewer bytes than asked, not the end. Nothing is lost.
    {"every read gets one byte: each CR apart from its LF", Shape::Small, At::Start, EveryRead(1),
     Outcome::Same},
    {"a read ends between the first line's CR and LF", Shape::Small, At::FirstLineLf, ReadShort(),
     Outcome::Same},
    {"a read ends between the empty line's CR and LF", Shape::Small, At::EmptyLineLf, ReadShort(),
     Outcome::Same},
    {"reads of an odd size all through", Shape::LongHeaders, At::Start, EveryRead(65521),
     Outcome::Same},
    {"a short read in the middle of a long header block", Shape::LongHeaders, At::MidHeaders,
     ReadShort(), Outcome::Same},
    {"a short read in the body", Shape::LongBody, At::Body, ReadShort(), Outcome::Same},
    {"reads of an odd size through translated text: characters and boundaries cut", Shape::TextBody,
     At::Start, EveryRead(65521), Outcome::Same},
    {"a short read in the middle of a translated text", Shape::TextBody, At::Body, ReadShort(),
     Outcome::Same},
    // Write errors: 6 wherever they come; the disk full part way through a write.
    {"the first write fails, writing nothing", Shape::Small, At::Start, DiskFull(),
     Outcome::WriteError},
    {"the disk is full in the middle of the header block", Shape::Small, At::MidHeaders, DiskFull(),
     Outcome::WriteError},
    {"the disk is full at the empty line", Shape::Small, At::EmptyLine, DiskFull(),
     Outcome::WriteError},
    {"the disk is full in the body", Shape::Small, At::Body, DiskFull(), Outcome::WriteError},
    {"a write made before the empty line is read fails part way", Shape::LongHeaders,
     At::MidHeaders, DiskFull(), Outcome::WriteError},
    {"the second write fails, writing nothing", Shape::LongHeaders, At::SecondBlock, DiskFull(),
     Outcome::WriteError},
    {"the disk is full at the empty line after a long header block", Shape::LongHeaders,
     At::EmptyLine, DiskFull(), Outcome::WriteError},
    {"the disk is full in a later block of the body", Shape::LongBody, At::Body, DiskFull(),
     Outcome::WriteError},
    {"the disk is full in the middle of a translated text", Shape::TextBody, At::Body, DiskFull(),
     Outcome::WriteError},
    // Closes.
    {"closing the output fails", Shape::Small, At::Start, CloseFails(true), Outcome::CloseError},
    {"closing the input fails: everything was read, nothing is lost", Shape::Small, At::Start,
     CloseFails(false), Outcome::Same},
};

TEST_P(FileFaultLayerTest, EachFaultGivesItsResultAndNeverAShortOutput) {
    for (const FaultRow& row : kFaultRows) {
        SCOPED_TRACE(row.why);
        const Translation clean = Clean(row.shape);
        ASSERT_EQ(clean.result, Ok);
        const Translation t = Run(row.shape, Placed(row, MessageOf(row.shape), clean.output));
        EXPECT_TRUE(gLayer.fired) << "the fault never came into play";
        switch (row.outcome) {
            case Outcome::Same:
                EXPECT_EQ(t.result, clean.result);
                EXPECT_EQ(t.message, nullptr);
                EXPECT_TRUE(t.output == clean.output)
                    << "output of " << t.output.size() << " bytes, " << clean.output.size()
                    << " without the fault";
                break;
            case Outcome::ReadError:
                EXPECT_EQ(t.result, InputFileError);
                EXPECT_STREQ(t.message, kFileError);
                break;
            case Outcome::WriteError:
                EXPECT_EQ(t.result, OutputFileError);
                EXPECT_STREQ(t.message, kFileError);
                break;
            case Outcome::CloseError:
                EXPECT_EQ(t.result, NotTranslated);
                EXPECT_STREQ(t.message, kFileError);
                EXPECT_TRUE(t.output == clean.output) << "every write went through";
                break;
        }
        if (row.outcome != Outcome::Same) {
            EXPECT_EQ(t.contentType, nullptr) << "only result 0 makes the output valid";
        }
    }
}

// Without the host's raw header block, a header block longer than the input block is read
// to its end for its raw text's charset and the input then read again from its start:
// only that pass rewinds.
class RewindFaultTest : public FileFaultLayerTest {};

TEST_P(RewindFaultTest, AFailedRewindAfterALongHeaderBlockIsAReadError) {
    ASSERT_GT(MessageOf(Shape::LongHeaders).find("\r\n\r\n"), kStreamBlockSize);
    Fault fault;
    fault.rewindFails = true;
    const Translation t = Run(Shape::LongHeaders, fault);
    EXPECT_TRUE(gLayer.fired);
    EXPECT_EQ(t.result, InputFileError);
    EXPECT_STREQ(t.message, kFileError);
    EXPECT_EQ(t.contentType, nullptr);
}

INSTANTIATE_TEST_SUITE_P(IncomingWithoutTheRawHeaderBlock, RewindFaultTest,
                         ::testing::Values(Pass::Incoming));

INSTANTIATE_TEST_SUITE_P(EveryPass, FileFaultLayerTest,
                         ::testing::Values(Pass::Incoming, Pass::IncomingRawBlock, Pass::Outgoing,
                                           Pass::Copy),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Pass::Incoming:
                                     return "Incoming";
                                 case Pass::IncomingRawBlock:
                                     return "IncomingWithRawHeaderBlock";
                                 case Pass::Outgoing:
                                     return "Outgoing";
                                 case Pass::Copy:
                                     return "OutgoingCopy";
                             }
                             return "unknown";
                         });

// Every result of both translators, with and without the host's raw header block.
class NothingLeftOpenTest : public MessageFileTest {};

TEST_F(NothingLeftOpenTest, AfterEveryResult) {
    // Raw 8-bit header text: without the host's raw header block the incoming translator
    // reads the file's header lines for its charset, up to the empty line or to the end.
    const std::string raw = "From: a\r\nSubject: \xF2\xD5\xD3 =?koi8-r?B?8tXT?=\r\n\r\nbody";
    const std::string rawNoEmptyLine =
        "From: a\r\nSubject: \xF2\xD5\xD3 =?koi8-r?B?8tXT?=\r\nX-B: c";
    const std::string plain = "From: a\r\nSubject: plain\r\n\r\nbody";
    enum class File { Fine, Missing, Folder, Full };
    const struct {
        const char* why;
        std::int32_t translator;
        const std::string& message;
        File input;
        File output;
        bool subjectBufferFails;
        bool contentType;
        ResultCode result;
    } rows[] = {
        {"translated, the header lines weighed up to the empty line", 1, raw, File::Fine,
         File::Fine, false, true, Ok},
        {"translated, the header lines weighed to the end", 1, rawNoEmptyLine, File::Fine,
         File::Fine, false, true, Ok},
        {"nothing translated", 1, plain, File::Fine, File::Fine, false, true, NotTranslated},
        {"the input cannot be opened", 1, raw, File::Missing, File::Fine, false, true,
         InputFileError},
        {"the input cannot be read", 1, raw, File::Folder, File::Fine, false, true, InputFileError},
        {"the output cannot be opened", 1, raw, File::Fine, File::Missing, false, true,
         OutputFileError},
        {"the output cannot be written, after the raw text was read", 1, raw, File::Fine,
         File::Full, false, true, OutputFileError},
        {"the subject buffer fails", 1, raw, File::Fine, File::Fine, true, true, OutOfResources},
        {"no content type", 1, raw, File::Fine, File::Fine, false, false, InvalidArgument},
        {"stamped", 2, raw, File::Fine, File::Fine, false, true, Ok},
        {"no empty line, not stamped", 2, rawNoEmptyLine, File::Fine, File::Fine, false, true, Ok},
        {"the outgoing input cannot be opened", 2, raw, File::Missing, File::Fine, false, true,
         InputFileError},
        {"the outgoing input cannot be read", 2, raw, File::Folder, File::Fine, false, true,
         InputFileError},
        {"the outgoing output cannot be opened", 2, raw, File::Fine, File::Missing, false, true,
         OutputFileError},
        {"the outgoing output cannot be written", 2, raw, File::Fine, File::Full, false, true,
         OutputFileError},
    };
    const std::string folder = Path("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const auto pathOf = [&](File file, const char* name) {
        switch (file) {
            case File::Fine:
                return Path(name);
            case File::Missing:
                return Path("none/file");
            case File::Folder:
                return folder;
            case File::Full:
                return std::string("/dev/full");
        }
        return std::string();
    };
    for (const auto& row : rows) {
        for (const bool rawBlock : {false, true}) {
            SCOPED_TRACE(std::string(row.why) +
                         (rawBlock ? ", the host's raw header block" : ", no raw header block"));
            Input(row.message);
            const std::string inPath = row.input == File::Fine ? input_ : pathOf(row.input, "");
            const std::string outPath = pathOf(row.output, "out.msg");
            char rawHeaders[] = "From: a\r\nSubject: \xF2\xD5\xD3\r\n";
            HeaderFields headers{28,
                                 nullptr,
                                 nullptr,
                                 "=?koi8-r?B?8tXT?=",
                                 nullptr,
                                 nullptr,
                                 rawBlock ? rawHeaders : nullptr};
            SubjectBufferAllocator =
                row.subjectBufferFails ? [](std::size_t) -> void* { return nullptr; }
                                       : std::malloc;
            TranslatorRef ref{8, row.translator};
            ContentTypeRecord type = PlainTextType();
            MessageFileRecord in{20, row.translator == 1 ? kContextIncoming : kContextOutgoing,
                                 row.contentType ? &type : nullptr, &headers, inPath.c_str()};
            MessageFileRecord out{20, 0, nullptr, nullptr, outPath.c_str()};
            StatusReport status{16, 0, nullptr, 0};
            const std::ptrdiff_t before = OpenDescriptors();
            EXPECT_EQ(ems_translate_file(nullptr, &ref, &in, 0, &out, &status), row.result);
            EXPECT_EQ(OpenDescriptors(), before) << "a file of the pass is still open";
            ExpectInputUnchanged();
        }
    }
}

}  // namespace
