// The two translators behind ems_translate_file: the incoming header pass with its
// subject update, and the outgoing version stamp.
#pragma once

#include <cstddef>

#include "decode/message.h"
#include "host/records.h"
#include "translate/message_stream.h"
#include "translate/switches.h"

// Status texts handed to the host: static, never freed.
inline constexpr const char kStatusFileError[] = "Can't work with one or more intermediate files";
inline constexpr const char kStatusNoMemory[] = "Not enough memory";
inline constexpr std::int32_t kStatusNoMemoryCode = 2;

// The line written into outgoing mail before the empty line that ends its headers.
extern const char kPluginInfoLine[];

// Translator 1: the subject update, then the header pass. Result 0 makes the output
// valid and points output->contentType at OutputContentType().
ResultCode TranslateIncoming(const IncomingSwitches& on, const MessageFileRecord* input,
                             MessageFileRecord* output, StatusReport* status);

// What the incoming translator reads of a message before anything of it is decoded: the
// host's raw header block (may be null), or else, when `file` (the pass's open input) is
// given, the file's own header lines.
DecodeContext ReadIncomingMessage(const DecoderSwitches& switches, const char* rawHeaders,
                                  MessageInput* file);

// Translator 2: copies the message, with the labels and the stamp as `on` says.
ResultCode StampOutgoing(const OutgoingSwitches& on, const char* inputPath, const char* outputPath,
                         StatusReport* status);

// Whether the host's content type has all three texts the output's copies.
bool HasContentType(const ContentTypeRecord* type);
// The static content type of the latest successful incoming translation; the second
// copies `type` into it (each text cut to its room).
ContentTypeRecord* OutputContentType();
ContentTypeRecord* CopyToOutputContentType(const ContentTypeRecord& type);

// The subject update: 0, or 7 when the working buffer cannot be allocated.
ResultCode UpdateSubjectWindow(const SubjectSwitches& on, const MessageFileRecord* input,
                               const DecodeContext& context, StatusReport* status);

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
