// ems_translate_file: checks the call, then runs translator 1 or 2 with the switches it
// reads of the option table, once. The one file of translate/ that reads the table.
#include "host/exports.h"
#include "settings/options.h"
#include "translate/translators.h"

// Takes a fresh snapshot at each call, so one message is translated under one set of switches even
// though header and body share several options.
IncomingSwitches IncomingSwitchesFromOptions() {
    IncomingSwitches on{};
    on.headers = {.ignoreCharset = OptionOn(kIgnoreCharSet),
                  .translate = OptionOn(kTranslateHeaders),
                  .utf8 = OptionOn(kTranslateUtf8),
                  .raw = OptionOn(kTranslateRawHeaders),
                  .repairLabels = OptionOn(kRepairCharsetLabels),
                  .latin = OptionOn(kTranslateLatin)};
    // Unlike the header switches, this also needs kActive: with kActive off and kTranslateBody on,
    // the body is copied unchanged while header lines still follow their own switches.
    on.body = {.ignoreCharset = false,
               .translate = OptionOn(kActive) && OptionOn(kTranslateBody),
               .utf8 = OptionOn(kTranslateUtf8),
               .raw = false,
               .repairLabels = OptionOn(kRepairCharsetLabels),
               .latin = OptionOn(kTranslateLatin)};
    on.combineMultiLines = OptionOn(kCombineMultiLines);
    on.subject = {.copy = OptionOn(kCopyToSubjectWindow),
                  .copyPlain = OptionOn(kCopyPlainToSubjectWindow)};
    return on;
}

// Both switches depend on kActive, so turning it off clears them whatever the other two options
// say.
OutgoingSwitches OutgoingSwitchesFromOptions() {
    return {.labels = OptionOn(kActive) && OptionOn(kLabelOutgoingText),
            .stamp = OptionOn(kActive) && OptionOn(kAppendPluginVersion)};
}

extern "C" ResultCode EMS_CALL ems_translate_file(void* /*context*/, TranslatorRef* translator,
                                                  MessageFileRecord* input,
                                                  std::int32_t /*ignored*/,
                                                  MessageFileRecord* output, StatusReport* status) {
    // Cleared before the first check, so an early return leaves no old message in the caller's
    // record.
    if (status != nullptr) {
        status->message = nullptr;
        status->cleared2 = 0;
    }
    if (translator == nullptr) {
        return InvalidArgument;
    }
    // Checked ahead of the files: an unknown id with a null input gives BadTranslator, not
    // InvalidArgument.
    if (!KnownTranslator(translator->id)) {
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
    // The flags can be read here because a null input has already returned. Options are read
    // inside the chosen case only.
    switch (RouteFor(translator->id, input->contextFlags)) {
        case Route::Outgoing:
            return StampOutgoing(OutgoingSwitchesFromOptions(), input->path, output->path, status);
        case Route::Incoming:
            return TranslateIncoming(IncomingSwitchesFromOptions(), input, output, status);
        case Route::None:
            break;
    }
    // Reached through Route::None, before either path has been opened.
    return NotTranslated;
}
