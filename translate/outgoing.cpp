/*
 * Runs one pass over an outgoing message: opens the shared file pair, edits the header lines as
 * the switches ask, then leaves the rest of the copy and the result to FinishPass.
 */
#include "translate/outgoing.h"

#include "resources/version.h"
#include "translate/message_pass.h"

const char kPluginInfoLine[] = "X-" LSP_NAME "-Plugin-Info: v" LSP_VERSION_TEXT;

void StampHeaderLines(MessageFiles& files) {
    PassHeaderLines(
        files,
        [](MessageOutput& out, const LinePiece& piece) {
            WriteText(out, piece.text, piece.length);
        },
        [](MessageOutput& out, bool found) {
            if (found) {  // no empty line: no stamp
                WriteText(out, kPluginInfoLine, sizeof kPluginInfoLine - 1);
                // The first line feed ends the stamp, the second is the empty line itself;
                // WriteText makes each CR LF.
                WriteText(out, "\n\n", 2);
            }
        });
}

ResultCode StampOutgoing(const OutgoingSwitches& on, const char* inputPath, const char* outputPath,
                         StatusReport* status) {
    MessageFiles& files = TranslationFiles();
    if (const ResultCode opened = OpenPassFiles(files, inputPath, outputPath); opened != Ok) {
        return opened;
    }
    // Without the stamp and the labels the whole file is copied as it is.
    if (on.labels) {
        // This pass writes the stamp too, so StampHeaderLines must not run as well.
        LabelOutgoingText(files, on.stamp);
    } else if (on.stamp) {
        StampHeaderLines(files);
    }
    return FinishPass(files, status);
}
