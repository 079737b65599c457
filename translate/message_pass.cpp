// Opening and closing the two files of a translator's pass, shared by both translators.
#include "translate/message_pass.h"

ResultCode OpenPassFiles(MessageFiles& files, const char* inputPath, const char* outputPath) {
    if (!OpenInput(files.input, inputPath)) {
        return InputFileError;
    }
    return OpenPassOutput(files, outputPath);
}

ResultCode OpenPassOutput(MessageFiles& files, const char* outputPath) {
    if (!OpenOutput(files.output, outputPath)) {
        // Callers return at once when this fails, without reaching FinishPass, so the input must
        // be closed here.
        CloseInput(files.input);
        return OutputFileError;
    }
    return Ok;
}

ResultCode FinishPass(MessageFiles& files, StatusReport* status) {
    CopyRest(files.input, files.output);
    // After an earlier read error CopyRest returns without flushing, so header bytes may still
    // wait in the output block.
    FlushOutput(files.output);
    const bool inputError = files.input.error;
    const bool outputError = files.output.error;
    CloseInput(files.input);
    const bool closed = CloseOutput(files.output);
    if (inputError || outputError || !closed) {
        if (status != nullptr) {
            status->message = kStatusFileError;
        }
        // A read error outranks a write error; when only the close failed, the result is
        // NotTranslated.
        return inputError ? InputFileError : outputError ? OutputFileError : NotTranslated;
    }
    return Ok;
}
