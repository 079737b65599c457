// Placeholder until the settings dialog is built.
#include "host/exports.h"

extern "C" ResultCode EMS_CALL ems_plugin_config(void*, std::int32_t) { return NotTranslated; }
