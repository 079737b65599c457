// Placeholder entry points until the frame is built.
#include "host/exports.h"

extern "C" {
ResultCode EMS_CALL ems_plugin_version(std::int16_t* version) {
    if (version == nullptr) {
        return InvalidArgument;
    }
    *version = 4;
    return Ok;
}
ResultCode EMS_CALL ems_plugin_init(void*, std::int32_t, HostConfig*, PluginDescriptor* d) {
    return d == nullptr ? InvalidArgument : NotTranslated;
}
ResultCode EMS_CALL ems_plugin_finish(void*) { return Ok; }
ResultCode EMS_CALL ems_free(void*) { return Ok; }
ResultCode EMS_CALL ems_translator_info(void*, TranslatorDescriptor* t) {
    return t == nullptr ? InvalidArgument : NotTranslated;
}
ResultCode EMS_CALL ems_can_translate(void*, TranslatorRef*, MessageFileRecord*, StatusReport*) {
    return NotTranslated;
}
}
