// The incoming translator's course: the message read once, the subject update, then the
// header pass and the body pass.
#include <cstring>

#include "translate/body_pass.h"
#include "translate/header_pass.h"
#include "translate/message_pass.h"
#include "translate/translators.h"

namespace {

// What the body is read by: what the message's header block says of it (the host's raw
// block, else the file's header lines as the header pass reads them).
struct BodyPlan {
    bool fromFile;
    MimeFields fields;
};

ResultCode RunPasses(MessageFiles& files, const char* outputPath, const IncomingSwitches& on,
                     const DecodeContext& context, BodyPlan& body, StatusReport* status,
                     int* changedLines, bool* bodyChanged) {
    if (const ResultCode opened = OpenPassOutput(files, outputPath); opened != Ok) {
        return opened;
    }
    const bool readsBody = on.body.translate && body.fromFile;
    const HeaderPassEnd headers =
        PassHeaderBlock(files, context, on.combineMultiLines, readsBody ? &body.fields : nullptr);
    *changedLines = headers.changedLines;
    if (headers.ended && on.body.translate && !files.input.error && !files.output.error) {
        *bodyChanged = PassBody(files.input, files.output,
                                ReadMimeHeader(body.fields, RepairsLabels(on.body)), on.body);
    }
    return FinishPass(files, status);
}

}  // namespace

DecodeContext ReadIncomingMessage(const DecoderSwitches& switches, const char* rawHeaders,
                                  MessageInput* file) {
    FileHeaderLines lines{};
    const HeaderBlock block = rawHeaders == nullptr && file != nullptr
                                  ? FileHeaderBlock(*file, lines)
                                  : HostHeaderBlock(rawHeaders);
    return ReadMessage(switches, block);
}

ResultCode TranslateIncoming(const IncomingSwitches& on, const MessageFileRecord* input,
                             MessageFileRecord* output, StatusReport* status) {
    const char* rawHeaders = input->headers != nullptr ? input->headers->rawHeaders : nullptr;
    // The message is read once, before anything of it is decoded: from the host's raw
    // header block, or else from the file's own header lines, read through the pass's
    // input (the file is opened here, its errors reported where the pass reports them).
    MessageFiles& files = TranslationFiles();
    const bool opened = OpenInput(files.input, input->path);
    const DecodeContext context =
        ReadIncomingMessage(on.headers, rawHeaders, opened ? &files.input : nullptr);
    ResultCode result = UpdateSubjectWindow(on.subject, input, context, status);
    if (result == Ok && !HasContentType(input->contentType)) {
        result = InvalidArgument;
    }
    if (result != Ok || !opened) {
        if (opened) {
            CloseInput(files.input);
        }
        return result != Ok ? result : InputFileError;
    }
    BodyPlan body{rawHeaders == nullptr, {}};
    StartMimeFields(body.fields);
    if (on.body.translate && rawHeaders != nullptr) {
        AddMimeHeaderText(body.fields, rawHeaders, std::strlen(rawHeaders));
    }
    int changedLines = 0;
    bool bodyChanged = false;
    result = RunPasses(files, output->path, on, context, body, status, &changedLines, &bodyChanged);
    if (result != Ok) {
        return result;
    }
    if (changedLines == 0 && !bodyChanged) {
        return NotTranslated;
    }
    output->contentType = CopyToOutputContentType(*input->contentType);
    return Ok;
}
