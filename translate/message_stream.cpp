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

// Keeps the unread bytes, moved to the front, and reads more behind them.
bool Refill(MessageInput& in) {
    if (in.error || in.exhausted) {
        return false;
    }
    const std::size_t kept = in.end - in.pos;
    std::memmove(in.block, in.block + in.pos, kept);
    in.pos = 0;
    in.end = kept;
    const std::size_t n =
        MessageFileCalls.read(in.block + kept, 1, sizeof in.block - kept, in.file);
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

LinePiece ReadPiece(MessageInput& in, char* line, std::size_t size) {
    LinePiece piece{0, in.atLineStart};
    const std::size_t limit = size - 1;
    bool lineEnd = false;
    while (piece.length < limit && !lineEnd) {
        if (in.pos == in.end && !Refill(in)) {
            break;
        }
        const unsigned char* p = in.block + in.pos;
        const unsigned char* stop = in.block + in.end;
        if (static_cast<std::size_t>(stop - p) > limit - piece.length) {
            stop = p + (limit - piece.length);
        }
        // Copy the run up to the first LF in one go, less a CR just before it (or at
        // the window's end): the byte after a CR decides what it is. A lone CR before
        // that is a byte of the line like any other.
        const auto* q = reinterpret_cast<const unsigned char*>(
            byte_runs::CopyUntil(line + piece.length, reinterpret_cast<const char*>(p),
                                 reinterpret_cast<const char*>(stop), '\n'));
        if (q > p && q[-1] == '\r') {
            --q;
        }
        piece.length += static_cast<std::size_t>(q - p);
        in.pos += static_cast<std::size_t>(q - p);
        if (q == stop) {
            continue;
        }
        if (*q == '\n') {
            line[piece.length++] = '\n';
            in.pos += 1;
            lineEnd = true;
        } else {
            // CR: one line feed when LF follows (look past the block's end if needed).
            if (in.pos + 1 == in.end) {
                Refill(in);
            }
            if (in.pos + 1 < in.end && in.block[in.pos + 1] == '\n') {
                line[piece.length++] = '\n';
                in.pos += 2;
                lineEnd = true;
            } else {
                line[piece.length++] = '\r';
                in.pos += 1;
            }
        }
    }
    line[piece.length] = '\0';
    in.atLineStart = lineEnd;
    return piece;
}

void WeighHeaderLines(MessageInput& in, HeaderStats& stats) {
    const auto* block = reinterpret_cast<const char*>(in.block);
    std::size_t weighed = 0;  // bytes of the block already added
    bool dropped = false;     // bytes the pass needs were read past
    for (;;) {
        const HeaderLines lines = HeaderLinesIn(block + weighed, in.end - weighed);
        AddHeaderText(stats, block + weighed, lines.length);
        weighed += lines.length;
        if (lines.ended) {
            break;
        }
        if (in.end == sizeof in.block) {
            // A line as long as the block counts in pieces the block's size.
            if (weighed == 0) {
                AddHeaderText(stats, block, in.end);
                weighed = in.end;
            }
            in.pos = weighed;
            weighed = 0;
            dropped = true;
        }
        if (!Refill(in)) {
            // The end of the file (or a read error, which the pass reports): what is left
            // of the last line counts.
            AddHeaderText(stats, block + weighed, in.end - weighed);
            break;
        }
    }
    if (dropped && !in.error) {
        in.error = MessageFileCalls.rewind(in.file) != 0;
        in.pos = 0;
        in.end = 0;
        in.exhausted = false;
    }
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
        const std::size_t n = MessageFileCalls.read(in.block, 1, sizeof in.block, in.file);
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
