#include "translate/message_stream.h"

#include <cstring>

#include "decode/byte_runs.h"
#include "decode/header_block.h"

constexpr FileCalls kLibraryFileCalls{
    [](const char* path, const char* mode) { return std::fopen(path, mode); },
    [](void* buffer, std::size_t size, std::size_t count, std::FILE* file) {
        return std::fread(buffer, size, count, file);
    },
    [](const void* buffer, std::size_t size, std::size_t count, std::FILE* file) {
        return std::fwrite(buffer, size, count, file);
    },
    [](std::FILE* file) { return std::fclose(file); },
    [](std::FILE* file) { return std::ferror(file); },
    [](std::FILE* file) { return std::fseek(file, 0, SEEK_SET); },
};
constinit FileCalls MessageFileCalls = kLibraryFileCalls;

MessageFiles& TranslationFiles() {
    static MessageFiles files{};
    return files;
}

namespace {

// Puts back the byte the last piece's terminator took.
void PutBackHeld(MessageInput& in) {
    if (in.held != kNothingHeld) {
        in.block[in.held] = in.heldByte;
        in.held = kNothingHeld;
    }
}

// Keeps the unread bytes, moved to the front, and reads more behind them.
bool Refill(MessageInput& in) {
    PutBackHeld(in);
    if (in.error || in.exhausted) {
        return false;
    }
    const std::size_t kept = in.end - in.pos;
    std::memmove(in.block, in.block + in.pos, kept);
    in.pos = 0;
    in.end = kept;
    const std::size_t n =
        MessageFileCalls.read(in.block + kept, 1, kStreamBlockSize - kept, in.file);
    in.end += n;
    if (MessageFileCalls.error(in.file) != 0) {
        in.error = true;
    } else if (n == 0) {
        in.exhausted = true;
    }
    return n != 0;
}

bool WriteBlock(MessageOutput& out, const void* bytes, std::size_t length) {
    if (MessageFileCalls.write(bytes, 1, length, out.file) != length) {
        out.error = true;
    }
    return !out.error;
}

// Room for at least `length` more bytes at pos; false after a write error.
bool MakeRoom(MessageOutput& out, std::size_t length) {
    return (sizeof out.block - out.pos >= length) || FlushOutput(out);
}

}  // namespace

bool OpenInput(MessageInput& in, const char* path) {
    in.file = MessageFileCalls.open(path, "rb");
    in.pos = 0;
    in.end = 0;
    in.exhausted = false;
    in.error = false;
    in.atLineStart = true;
    in.held = kNothingHeld;
    if (in.file == nullptr) {
        return false;
    }
    std::setvbuf(in.file, nullptr, _IONBF, 0);  // our block is the only buffer
    return true;
}

void CloseInput(MessageInput& in) {
    MessageFileCalls.close(in.file);
    in.file = nullptr;
}

LinePiece ReadPiece(MessageInput& in) {
    PutBackHeld(in);
    constexpr std::size_t kLimit = kLineBufferSize - 1;
    // The longest piece and the byte after it (a CR LF at its end counts as one
    // character), and the byte after that for its terminator, lie in the block unless the
    // file ends sooner.
    while (in.end - in.pos < kLimit + 2 && Refill(in)) {
    }
    char* const p = reinterpret_cast<char*>(in.block + in.pos);
    const std::size_t left = in.end - in.pos;
    const std::size_t window = left < kLimit ? left : kLimit;
    const char* const lf = byte_runs::FindByte(p, p + window, '\n');
    std::size_t length = window;
    std::size_t taken = window;
    bool lineEnd = false;
    if (lf != p + window) {
        // A CR just before the line feed makes one line feed with it; a lone CR before
        // that is a byte of the line like any other.
        const auto at = static_cast<std::size_t>(lf - p);
        const bool crlf = at > 0 && p[at - 1] == '\r';
        if (crlf) {
            p[at - 1] = '\n';
        }
        length = crlf ? at : at + 1;
        taken = at + 1;
        lineEnd = true;
    } else if (window == kLimit && left > kLimit && p[kLimit - 1] == '\r' && p[kLimit] == '\n') {
        // The piece is full with a CR whose line feed is the next byte.
        p[kLimit - 1] = '\n';
        taken = kLimit + 1;
        lineEnd = true;
    }
    in.held = in.pos + length;
    in.heldByte = in.block[in.held];
    in.block[in.held] = '\0';
    const LinePiece piece{p, length, in.atLineStart};
    in.pos += taken;
    in.atLineStart = lineEnd;
    return piece;
}

namespace {

// Puts the input back as the pass expects it: at the file's start when the block was read
// past the bytes the pass needs.
void RewindIfDropped(FileHeaderLines& lines) {
    MessageInput& in = *lines.in;
    if (lines.dropped && !in.error) {
        in.error = MessageFileCalls.rewind(in.file) != 0;
        in.pos = 0;
        in.end = 0;
        in.exhausted = false;
    }
}

// One step of the reading; a run of no bytes when the step hands none over.
HeaderRun StepHeaderLines(FileHeaderLines& lines) {
    MessageInput& in = *lines.in;
    const auto* block = reinterpret_cast<const char*>(in.block);
    switch (lines.step) {
        case FileHeaderStep::Lines: {
            const HeaderLines whole = HeaderLinesIn(block + lines.weighed, in.end - lines.weighed);
            const HeaderRun run{block + lines.weighed, whole.length};
            lines.weighed += whole.length;
            lines.step = whole.ended ? FileHeaderStep::Done : FileHeaderStep::BlockFull;
            return run;
        }
        case FileHeaderStep::BlockFull: {
            lines.step = FileHeaderStep::ReadOn;
            HeaderRun run{block, 0};
            if (in.end == kStreamBlockSize) {
                // A line as long as the block counts in pieces the block's size.
                if (lines.weighed == 0) {
                    run.length = in.end;
                    lines.weighed = in.end;
                }
                in.pos = lines.weighed;
                lines.weighed = 0;
                lines.dropped = true;
            }
            return run;
        }
        case FileHeaderStep::ReadOn:
            if (Refill(in)) {
                lines.step = FileHeaderStep::Lines;
                return {block, 0};
            }
            // The end of the file (or a read error, which the pass reports): what is left
            // of the last line counts.
            lines.step = FileHeaderStep::Done;
            return {block + lines.weighed, in.end - lines.weighed};
        case FileHeaderStep::Done:
            break;
    }
    return {block, 0};
}

HeaderRun NextHeaderRun(void* source) {
    auto& lines = *static_cast<FileHeaderLines*>(source);
    while (lines.step != FileHeaderStep::Done) {
        const HeaderRun run = StepHeaderLines(lines);
        if (run.length > 0) {
            return run;
        }
    }
    if (!lines.finished) {
        lines.finished = true;
        RewindIfDropped(lines);
    }
    return {nullptr, 0};
}

}  // namespace

HeaderBlock FileHeaderBlock(MessageInput& in, FileHeaderLines& lines) {
    lines = {&in, 0, false, false, FileHeaderStep::Lines};
    return {nullptr, NextHeaderRun, &lines};
}

void ReleasePiece(MessageInput& in) {
    PutBackHeld(in);
}

bool ReadOn(MessageInput& in) {
    return Refill(in);
}

InputView LookAhead(MessageInput& in) {
    ReleasePiece(in);
    // Read on only when little is left: each read then brings at least half a block, so
    // the bytes moved to the front cost little.
    while (in.end - in.pos < kLookAhead && Refill(in)) {
    }
    return {reinterpret_cast<const char*>(in.block + in.pos), in.end - in.pos,
            in.exhausted || in.error};
}

void Consume(MessageInput& in, std::size_t count) {
    in.pos += count;
}

void CopyAhead(MessageInput& in, MessageOutput& out, std::size_t count) {
    WriteThrough(out, in.block + in.pos, count);
    in.pos += count;
}

bool InputDone(MessageInput& in) {
    return in.error || (in.pos == in.end && !Refill(in));
}

bool OpenOutput(MessageOutput& out, const char* path) {
    out.file = MessageFileCalls.open(path, "wb");
    out.pos = 0;
    out.error = false;
    if (out.file == nullptr) {
        return false;
    }
    std::setvbuf(out.file, nullptr, _IONBF, 0);
    return true;
}

void WriteBytes(MessageOutput& out, const void* bytes, std::size_t length) {
    if (!out.error && sizeof out.block - out.pos >= length) {
        // The common case, a header line that fits: one copy, no loop.
        byte_runs::Copy(reinterpret_cast<char*>(out.block + out.pos),
                        static_cast<const char*>(bytes), length);
        out.pos += length;
        return;
    }
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (length > 0 && !out.error) {
        if (!MakeRoom(out, 1)) {
            return;
        }
        std::size_t n = sizeof out.block - out.pos;
        if (n > length) {
            n = length;
        }
        std::memcpy(out.block + out.pos, p, n);
        out.pos += n;
        p += n;
        length -= n;
    }
}

void WriteThrough(MessageOutput& out, const void* bytes, std::size_t length) {
    // Shorter runs are gathered in the block: a write of its own costs more.
    if (length < kStreamBlockSize / 8 || out.error) {
        WriteBytes(out, bytes, length);
    } else if (FlushOutput(out)) {
        WriteBlock(out, bytes, length);
    }
}

void WriteText(MessageOutput& out, const char* text, std::size_t length) {
    const char* p = text;
    const char* const stop = text + length;
    while (p < stop && !out.error) {
        const char* const lf = byte_runs::FindByte(p, stop, '\n');
        if (lf == stop) {
            WriteBytes(out, p, static_cast<std::size_t>(stop - p));
            return;
        }
        WriteBytes(out, p, static_cast<std::size_t>(lf - p));
        WriteBytes(out, "\r\n", 2);
        p = lf + 1;
    }
}

char* ReserveBytes(MessageOutput& out, std::size_t length) {
    if (out.error || !MakeRoom(out, length)) {
        return nullptr;
    }
    return reinterpret_cast<char*>(out.block + out.pos);
}

void CommitBytes(MessageOutput& out, std::size_t count) {
    out.pos += count;
}

bool FlushOutput(MessageOutput& out) {
    if (out.error) {
        return false;
    }
    if (out.pos > 0) {
        WriteBlock(out, out.block, out.pos);
    }
    out.pos = 0;
    return !out.error;
}

bool CloseOutput(MessageOutput& out) {
    const bool closed = MessageFileCalls.close(out.file) == 0;
    out.file = nullptr;
    return closed;
}

void CopyRest(MessageInput& in, MessageOutput& out) {
    PutBackHeld(in);
    if (in.error) {
        return;
    }
    WriteBytes(out, in.block + in.pos, in.end - in.pos);
    in.pos = in.end;
    if (!FlushOutput(out)) {
        return;
    }
    // Straight from the input block to the file: no second copy.
    while (!in.exhausted && !in.error) {
        const std::size_t n = MessageFileCalls.read(in.block, 1, kStreamBlockSize, in.file);
        if (MessageFileCalls.error(in.file) != 0) {
            in.error = true;
        } else if (n == 0) {
            in.exhausted = true;
        }
        if (n > 0 && !WriteBlock(out, in.block, n)) {
            return;
        }
    }
}
