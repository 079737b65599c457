// The two translators behind ems_translate_file: the incoming header pass with its
// subject update, and the outgoing version stamp.
#pragma once

#include <cstddef>

#include "decode/message.h"
#include "decode/scanner.h"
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

// What the incoming translator reads of a message whose raw header block the host gives
// (may be null): the switches from the option table and what the block says.
DecodeContext ReadHostHeaders(const char* rawHeaders);

// How the header pass decodes the lines of the message file: the decoders translate as
// they go, and each decoded '<' is written "&LT;" (EscapeDecodedLessThan): the lines are
// read by a display that may take them for HTML, where a bare '<' would start a tag and
// hide the text after it. A '<' that stands in the header as it is stays.
char* EscapeDecodedLessThan(char* start, char* end);
inline constexpr DecodeMode kHeaderLineMode{WordTranslation::DecodedBytes, EscapeDecodedLessThan};
// How the subject update decodes the subject for the subject box: each word translated
// once decoded, nothing escaped.
inline constexpr DecodeMode kSubjectMode{WordTranslation::WholeWord, nullptr};

// Translator 2: copies the message, stamping it when Active and AppendPluginVersion
// are on.
ResultCode StampOutgoing(const char* inputPath, const char* outputPath, StatusReport* status);

// The static content type of the latest successful incoming translation.
ContentTypeRecord* OutputContentType();

// The subject update: 0, or 7 when the working buffer cannot be allocated.
ResultCode UpdateSubjectWindow(const MessageFileRecord* input, const DecodeContext& context,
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
