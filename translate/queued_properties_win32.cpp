// Placeholder until the per-message toggle is built.
#include "host/exports.h"

extern "C" ResultCode EMS_CALL ems_queued_properties(void*, TranslatorRef* t, std::int32_t* s) {
    return (t == nullptr || s == nullptr) ? InvalidArgument : NotTranslated;
}
