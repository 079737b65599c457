// The nine entry points the host looks up by their plain names (Larkspindle.def exports
// them undecorated). Each lives beside the subsystem it serves; this is their one table:
//
//   export                  where                                   what it does
//   ems_plugin_version      host/exports.cpp                        the version handshake
//   ems_plugin_init         host/exports.cpp                        descriptor, icons, options
//   ems_plugin_finish       host/exports.cpp                        nothing to tear down
//   ems_free                host/exports.cpp                        nothing to free
//   ems_translator_info     host/exports.cpp                        the two translators
//   ems_can_translate       host/exports.cpp                        run a translator now?
//   ems_translate_file      translate/entry.cpp                     both translators
//   ems_queued_properties   translate/queued_properties_win32.cpp   stamp one message or not
//   ems_plugin_config       ui/settings_dialog_win32.cpp            the settings dialog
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
