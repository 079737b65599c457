// The nine entry points the host looks up by their plain names.
#pragma once

#include "host/records.h"

extern "C" {
ResultCode EMS_CALL ems_plugin_version(std::int16_t* version);
ResultCode EMS_CALL ems_plugin_init(void* context, std::int32_t ignored, HostConfig* config,
                                    PluginDescriptor* descriptor);
ResultCode EMS_CALL ems_plugin_finish(void* context);
ResultCode EMS_CALL ems_free(void* pointer);
ResultCode EMS_CALL ems_translator_info(void* context, TranslatorDescriptor* translator);
ResultCode EMS_CALL ems_can_translate(void* context, TranslatorRef* translator,
                                      MessageFileRecord* input, StatusReport* status);
ResultCode EMS_CALL ems_translate_file(void* context, TranslatorRef* translator,
                                       MessageFileRecord* input, std::int32_t ignored,
                                       MessageFileRecord* output, StatusReport* status);
ResultCode EMS_CALL ems_plugin_config(void* context, std::int32_t ignored);
ResultCode EMS_CALL ems_queued_properties(void* context, TranslatorRef* translator,
                                          std::int32_t* selected);
}
