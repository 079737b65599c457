// The host's first contact: version handshake, initialisation, translator registration
// and the question whether a translator runs on a message now.
#include "host/exports.h"

#include "host/module.h"
#include "resources/version.h"
#include "settings/options.h"

namespace {

constexpr std::int16_t kHostInterfaceVersion = 4;
constexpr std::int32_t kTranslatorCount = 2;
constexpr std::int32_t kPluginId = 3565;
constexpr std::int32_t kTranslatorType = 16;
// Each flag word carries the translator's own context bit plus host-defined bits.
constexpr std::int32_t kIncomingFlags = 0x3000 | kContextIncoming;
constexpr std::int32_t kOutgoingFlags = 0x4000 | 0x0800 | 0x0400 | 0x0200 | kContextOutgoing;
static_assert(kIncomingFlags == 0x3004 && kOutgoingFlags == 0x4E10);

constexpr char kPluginDescription[] = LSP_NAME " v" LSP_VERSION_TEXT;
constexpr char kTranslatorDescription[] = LSP_NAME;

}  // namespace

extern "C" {

ResultCode EMS_CALL ems_plugin_version(std::int16_t* version) {
    if (version == nullptr) {
        return InvalidArgument;
    }
    *version = kHostInterfaceVersion;
    return Ok;
}

ResultCode EMS_CALL ems_plugin_init(void*, std::int32_t, HostConfig* config,
                                    PluginDescriptor* descriptor) {
    if (descriptor == nullptr) {
        return InvalidArgument;
    }
    descriptor->translatorCount = kTranslatorCount;
    descriptor->facilityCount3 = 0;
    descriptor->facilityCount4 = 0;
    descriptor->description = kPluginDescription;
    descriptor->pluginId = kPluginId;
    // A failure here leaves the options and both paths as they were.
    if (!LoadIcons()) {
        return Failed;
    }
    if (IconSlot(kPluginIcon, &descriptor->iconSlot) != 0) {
        return Failed;
    }
    DerivePaths(config == nullptr ? nullptr : config->configDirectory);
    LoadOptions();
    return Ok;
}

ResultCode EMS_CALL ems_plugin_finish(void*) {
    return Ok;
}

// Everything handed to the host is static: there is nothing to free.
ResultCode EMS_CALL ems_free(void*) {
    return Ok;
}

ResultCode EMS_CALL ems_translator_info(void*, TranslatorDescriptor* translator) {
    if (translator == nullptr) {
        return InvalidArgument;
    }
    if (!KnownTranslator(translator->id)) {
        return BadTranslator;
    }
    translator->type = kTranslatorType;
    translator->flags = translator->id == kIncomingTranslator ? kIncomingFlags : kOutgoingFlags;
    translator->description = kTranslatorDescription;
    return IconSlot(kTranslatorIcon, &translator->iconSlot) != 0 ? Failed : Ok;
}

ResultCode EMS_CALL ems_can_translate(void*, TranslatorRef* translator, MessageFileRecord* input,
                                      StatusReport* status) {
    if (status != nullptr) {
        status->message = nullptr;
    }
    if (translator == nullptr || input == nullptr) {
        return NotTranslated;
    }
    if (!KnownTranslator(translator->id)) {
        return BadTranslator;
    }
    const Route route = RouteFor(translator->id, input->contextFlags);
    // The outgoing stamp checks Active itself.
    if (route == Route::Outgoing) {
        return TranslateNow;
    }
    return route == Route::Incoming && OptionOn(kActive) ? TranslateNow : NotTranslated;
}

}  // extern "C"
