// The two translators behind ems_translate_file: the incoming header pass with its
// subject update, and the outgoing version stamp.
#pragma once

#include <cstddef>

#include "decode/header_decoder.h"
#include "host/records.h"

// Status texts handed to the host: static, never freed.
inline constexpr const char kStatusFileError[] = "Can't work with one or more intermediate files";
inline constexpr const char kStatusNoMemory[] = "Not enough memory";
inline constexpr std::int32_t kStatusNoMemoryCode = 2;

// The line written into outgoing mail before the empty line that ends its headers.
extern const char kPluginInfoLine[];

// Translator 1: the subject update, then the header pass. Result 0 makes the output
// valid and points output->contentType at OutputContentType().
ResultCode TranslateIncoming(const MessageFileRecord* input, MessageFileRecord* output,
                             StatusReport* status);

// The decoder of one translation: the options' switches, read once, and the message's
// raw header block (may be null).
HeaderDecoder DecoderForMessage(const char* rawHeaders);

// Settles the decoder's raw charset, once per translation, from the host's raw header
// block or else from the header lines of the input file at `inputPath`, and from the
// host's Subject when it gives one apart (may be null).
void ResolveRawCharset(HeaderDecoder& decoder, const char* inputPath, const char* subject);

// The header pass alone, from the input file to the output file; *changedLines counts
// the header lines in which a word was decoded or raw text translated.
ResultCode RunHeaderPass(const char* inputPath, const char* outputPath, HeaderDecoder& decoder,
                         StatusReport* status, int* changedLines);

// Translator 2: copies the message, stamping it when Active and AppendPluginVersion
// are on. `line` is the caller's line buffer.
ResultCode StampOutgoing(const char* inputPath, const char* outputPath, StatusReport* status,
                         char* line, std::size_t lineSize);

// Position after any run of "<BR>&nbsp;", "&nbsp;", space and TAB (ASCII case ignored).
const char* SkipContinuationPrefixes(const char* line);

// The static content type of the latest successful incoming translation.
ContentTypeRecord* OutputContentType();

// The subject update: 0, or 7 when the working buffer cannot be allocated.
ResultCode UpdateSubjectWindow(const MessageFileRecord* input, HeaderDecoder& decoder,
                               StatusReport* status);

// The unfolded value of the first "Subject:" header of `rawHeaders`, allocated with
// std::malloc (the caller frees it), or null.
char* ExtractSubject(const char* rawHeaders);

// Puts `text` into the host's subject box: 0, or -1 to -6 naming the step of the
// window path that failed. Windows: subject_window_win32.cpp; native tests link a
// recording fake.
int SetSubjectWindowText(const char* text);

// Allocates the subject update's working buffer; tests swap it to fail on purpose.
using SubjectAllocator = void* (*)(std::size_t size);
extern SubjectAllocator SubjectBufferAllocator;
