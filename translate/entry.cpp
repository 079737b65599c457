// Placeholder until the translators are built.
#include "host/exports.h"

extern "C" ResultCode EMS_CALL ems_translate_file(void*, TranslatorRef* t, MessageFileRecord*,
                                                  std::int32_t, MessageFileRecord*,
                                                  StatusReport*) {
    return t == nullptr ? InvalidArgument : NotTranslated;
}
