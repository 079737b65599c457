// Message files as both translators see them, the same on every platform: binary
// files behind our own buffers. Header lines are read in pieces of at most 1023
// characters with CR LF turned into one line feed (a lone CR stays a byte of the
// line) and written with every line feed turned back into CR LF; the body is copied
// byte for byte, so a Ctrl-Z or a bare line feed in it survives.
#pragma once

#include <cstddef>
#include <cstdio>

#include "decode/header_block.h"

inline constexpr std::size_t kLineBufferSize = 1024;  // a piece holds at most 1023 characters
// Large enough that the system calls of the body copy cost little next to the copying
// itself, natively and under Wine alike (a quarter of this already costs more).
inline constexpr std::size_t kStreamBlockSize = std::size_t{1024} * 1024;

inline constexpr std::size_t kNothingHeld = static_cast<std::size_t>(-1);

struct MessageInput {
    std::FILE* file;
    std::size_t pos;   // next unread byte of block
    std::size_t end;   // bytes held in block
    bool exhausted;    // the file has no more bytes beyond block
    bool error;        // a read failed
    bool atLineStart;  // the next piece starts a physical line
    // Where the last piece's terminator stands in block, and the byte it took (put back
    // before the block is read on), or kNothingHeld.
    std::size_t held;
    unsigned char heldByte;
    // kStreamBlockSize bytes of the file, and room for a terminator after them.
    unsigned char block[kStreamBlockSize + 1];
};

struct MessageOutput {
    std::FILE* file;
    std::size_t pos;  // bytes held in block, not yet written to the file
    bool error;       // a write or flush failed
    unsigned char block[kStreamBlockSize];
};

// One piece of a header line, where it lies in the input block: NUL-terminated there, its
// CR LF made one line feed; valid until the input is read on.
struct LinePiece {
    const char* text;
    std::size_t length;  // 0: end of file or a read error
    bool startsLine;     // false for the rest of a line that filled the previous piece
};

// The C library's file calls behind the message files, in one table: tests swap it to
// make a chosen read, write, rewind or close fail, or a read come up short.
struct FileCalls {
    std::FILE* (*open)(const char* path, const char* mode);
    std::size_t (*read)(void* buffer, std::size_t size, std::size_t count, std::FILE* file);
    std::size_t (*write)(const void* buffer, std::size_t size, std::size_t count, std::FILE* file);
    int (*close)(std::FILE* file);
    int (*error)(std::FILE* file);
    int (*rewind)(std::FILE* file);  // back to the start: 0, or nonzero when it failed
};
extern const FileCalls kLibraryFileCalls;
extern FileCalls MessageFileCalls;  // kLibraryFileCalls unless a test swapped it

// The pair both translators work with; the host calls one export at a time.
struct MessageFiles {
    MessageInput input;
    MessageOutput output;
};
MessageFiles& TranslationFiles();

bool OpenInput(MessageInput& in, const char* path);
void CloseInput(MessageInput& in);

// Reads the next piece, in place (see LinePiece): at most kLineBufferSize - 1 characters
// (a CR LF counts as one), ending after its line feed or when it is that long.
LinePiece ReadPiece(MessageInput& in);

// True when no byte is left to read, or a read failed.
bool InputDone(MessageInput& in);

// Puts back the byte the last piece's terminator took: the bytes after the header lines
// are read as they are from here on.
void ReleasePiece(MessageInput& in);

// Keeps the unread bytes, moved to the front of the block, and reads more behind them:
// false at the end of the file or after a read error. Never with the block full of
// unread bytes (CanReadOn).
bool ReadOn(MessageInput& in);

// Whether ReadOn may still bring more bytes into the block.
inline bool CanReadOn(const MessageInput& in) {
    return !in.exhausted && !in.error && (in.pos > 0 || in.end < kStreamBlockSize);
}

// The unread bytes of the input as they lie in the block, for a pass that reads ahead:
// at least kLookAhead of them, or all that is left (`toEnd`). Valid until the input is
// read on; Consume takes bytes of it as read.
inline constexpr std::size_t kLookAhead = kStreamBlockSize / 2;
struct InputView {
    const char* text;
    std::size_t length;
    bool toEnd;  // the file holds nothing after it (or a read failed)
};
InputView LookAhead(MessageInput& in);
void Consume(MessageInput& in, std::size_t count);
// Copies `count` bytes of the view to the output as they are and consumes them: a long
// run straight from the input block to the file, as CopyRest does (WriteThrough).
void CopyAhead(MessageInput& in, MessageOutput& out, std::size_t count);

enum class FileHeaderStep : unsigned char { Lines, BlockFull, ReadOn, Done };

// Where the reading of a file's header lines stands (FileHeaderBlock).
struct FileHeaderLines {
    MessageInput* in;
    std::size_t weighed;  // bytes of the block already handed over
    bool dropped;         // bytes the pass needs were read past
    bool finished;        // the input is back where the pass starts
    FileHeaderStep step;
};

// The header lines of a freshly opened input, up to the empty line, as the message
// reading takes a header block (decode/header_block.h): read ahead of the pass and
// through the same file, in runs of whole lines. A header block that fits the input block
// (nearly every one) is read from the file once; a longer one is read on to its end, and
// the file is then read again from its start. `lines` holds the reading's place and
// outlives the block's use.
HeaderBlock FileHeaderBlock(MessageInput& in, FileHeaderLines& lines);

bool OpenOutput(MessageOutput& out, const char* path);
// Writes header text, every line feed as CR LF.
void WriteText(MessageOutput& out, const char* text, std::size_t length);
// Writes bytes as they are.
void WriteBytes(MessageOutput& out, const void* bytes, std::size_t length);
// The same, a long run straight to the file (after what the block holds): no second copy.
void WriteThrough(MessageOutput& out, const void* bytes, std::size_t length);
bool FlushOutput(MessageOutput& out);
// Room for `length` bytes at the write position, written there directly and then
// kept with CommitBytes: null after a write error.
char* ReserveBytes(MessageOutput& out, std::size_t length);
void CommitBytes(MessageOutput& out, std::size_t count);
// Closes the file; false when closing failed. Flush first to see write errors.
bool CloseOutput(MessageOutput& out);

// Copies every byte left in the input to the output, unchanged; stops at the end
// of the input, a read error or a write error.
void CopyRest(MessageInput& in, MessageOutput& out);
