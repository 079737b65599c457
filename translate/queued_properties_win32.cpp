// ems_queued_properties: switches the outgoing translator off or on for one message.
#include <windows.h>

#include "host/exports.h"
#include "host/text.h"
#include "resources/version.h"

// The box offers the opposite of the current *selected, and only Yes writes to it: a nonzero value
// becomes 0, and 0 becomes 1. No and Cancel both return Ok and leave *selected untouched.
extern "C" ResultCode EMS_CALL ems_queued_properties(void* /*context*/, TranslatorRef* translator,
                                                     std::int32_t* selected) {
    if (translator == nullptr || selected == nullptr) {
        return InvalidArgument;
    }
    if (translator->id != kOutgoingTranslator) {
        return BadTranslator;
    }
    char question[80];
    JoinTexts(question, sizeof question,
              {"Do you want to ", *selected != 0 ? "dis" : "en",
               "able " LSP_NAME " plugin for this message?"});
    switch (MessageBoxA(GetActiveWindow(), question, LSP_NAME, MB_ICONQUESTION | MB_YESNOCANCEL)) {
        case IDYES:
            *selected = *selected != 0 ? 0 : 1;
            return Ok;
        case IDNO:
        case IDCANCEL:
            return Ok;
        // MessageBoxA returns 0 when it could not show the box, so there is no answer to act on.
        case 0:
            return OutOfResources;
        default:
            return Failed;
    }
}
