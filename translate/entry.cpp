// ems_translate_file: checks the call, then runs translator 1 or 2.
#include "decode/charsets.h"
#include "host/exports.h"
#include "translate/message_stream.h"
#include "translate/translators.h"

extern "C" ResultCode EMS_CALL ems_translate_file(void* /*context*/, TranslatorRef* translator,
                                                  MessageFileRecord* input,
                                                  std::int32_t /*ignored*/,
                                                  MessageFileRecord* output, StatusReport* status) {
    ResetDeclaredCharset();
    if (status != nullptr) {
        status->message = nullptr;
        status->cleared2 = 0;
    }
    if (translator == nullptr) {
        return InvalidArgument;
    }
    const std::int32_t id = translator->id;
    if (id != kIncomingTranslator && id != kOutgoingTranslator) {
        return BadTranslator;
    }
    if (input == nullptr) {
        return InvalidArgument;
    }
    if (input->path == nullptr) {
        return InputFileError;
    }
    if (output == nullptr || output->path == nullptr) {
        return OutputFileError;
    }
    if (id == kOutgoingTranslator && (input->contextFlags & kContextOutgoing) != 0) {
        char line[kLineBufferSize];
        return StampOutgoing(input->path, output->path, status, line, sizeof line);
    }
    if (id != kIncomingTranslator || (input->contextFlags & kContextIncoming) == 0) {
        return NotTranslated;
    }
    return TranslateIncoming(input, output, status);
}
