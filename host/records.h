// The records the mail client passes to the plug-in's exports, as far as the plug-in
// reads or writes them, and the result codes every export returns. Every field is one
// 32-bit value in the host's 32-bit process; fields the plug-in never touches are
// named reservedN after their position.
#pragma once

#include <cstddef>
#include <cstdint>

// The host calls every export with the Win32 API convention (stdcall). The native
// build of the portable engine has no such convention.
#if defined(_WIN32)
#define EMS_CALL __stdcall
#else
#define EMS_CALL
#endif

enum ResultCode : std::int32_t {
    Ok = 0,
    Failed = 1,
    NotTranslated = 2,
    BadTranslator = 3,
    InputFileError = 5,
    OutputFileError = 6,
    OutOfResources = 7,
    InvalidArgument = 8,
    TranslateNow = 10,
};

// Context flag bits of a MessageFileRecord.
inline constexpr std::int32_t kContextIncoming = 0x0004;  // translator 1 works here
inline constexpr std::int32_t kContextOutgoing = 0x0010;  // translator 2 works here

inline constexpr std::int32_t kIncomingTranslator = 1;
inline constexpr std::int32_t kOutgoingTranslator = 2;

constexpr bool KnownTranslator(std::int32_t id) {
    return id == kIncomingTranslator || id == kOutgoingTranslator;
}

// The translator that works on a message in its context, if the one asked for does.
enum class Route : std::uint8_t { None, Incoming, Outgoing };

constexpr Route RouteFor(std::int32_t id, std::int32_t contextFlags) {
    if (id == kOutgoingTranslator && (contextFlags & kContextOutgoing) != 0) {
        return Route::Outgoing;
    }
    if (id == kIncomingTranslator && (contextFlags & kContextIncoming) != 0) {
        return Route::Incoming;
    }
    return Route::None;
}

struct HostConfig {
    std::int32_t size;
    std::int32_t reserved2;
    const char* configDirectory;  // may be null
};

struct PluginDescriptor {
    std::int32_t size;
    std::int32_t translatorCount;
    std::int32_t facilityCount3;
    std::int32_t facilityCount4;
    const char* description;
    std::int32_t pluginId;
    void** iconSlot;  // address of the plug-in's static icon slot
};

struct TranslatorDescriptor {
    std::int32_t size;
    std::int32_t id;  // in
    std::int32_t type;
    std::int32_t flags;
    const char* description;
    void** iconSlot;
};

struct TranslatorRef {
    std::int32_t size;
    std::int32_t id;
};

struct ContentTypeRecord {
    std::int32_t size;
    const char* version;
    const char* type;
    const char* subtype;
    std::int32_t reserved5;
    std::int32_t reserved6;
    std::int32_t reserved7;
};

struct HeaderFields {
    std::int32_t size;
    const char* reserved2;
    const char* reserved3;
    const char* subject;  // may be null
    const char* reserved5;
    const char* reserved6;
    const char* rawHeaders;  // header lines separated by CR LF; may be null
};

struct MessageFileRecord {
    std::int32_t size;
    std::int32_t contextFlags;
    ContentTypeRecord* contentType;
    HeaderFields* headers;  // input only; may be null
    const char* path;
};

struct StatusReport {
    std::int32_t size;
    std::int32_t cleared2;  // cleared by ems_translate_file at its start
    const char* message;    // static text owned by the plug-in, or null
    std::int32_t code;
};

#if defined(_WIN32)
// The host lays every record out as consecutive 32-bit fields.
#define EMS_FIELD_AT(record, field, n) \
    static_assert(offsetof(record, field) == 4 * ((n)-1), #record "." #field " is field " #n)
EMS_FIELD_AT(HostConfig, configDirectory, 3);
EMS_FIELD_AT(PluginDescriptor, translatorCount, 2);
EMS_FIELD_AT(PluginDescriptor, facilityCount3, 3);
EMS_FIELD_AT(PluginDescriptor, facilityCount4, 4);
EMS_FIELD_AT(PluginDescriptor, description, 5);
EMS_FIELD_AT(PluginDescriptor, pluginId, 6);
EMS_FIELD_AT(PluginDescriptor, iconSlot, 7);
EMS_FIELD_AT(TranslatorDescriptor, id, 2);
EMS_FIELD_AT(TranslatorDescriptor, type, 3);
EMS_FIELD_AT(TranslatorDescriptor, flags, 4);
EMS_FIELD_AT(TranslatorDescriptor, description, 5);
EMS_FIELD_AT(TranslatorDescriptor, iconSlot, 6);
EMS_FIELD_AT(TranslatorRef, id, 2);
EMS_FIELD_AT(MessageFileRecord, contextFlags, 2);
EMS_FIELD_AT(MessageFileRecord, contentType, 3);
EMS_FIELD_AT(MessageFileRecord, headers, 4);
EMS_FIELD_AT(MessageFileRecord, path, 5);
EMS_FIELD_AT(HeaderFields, subject, 4);
EMS_FIELD_AT(HeaderFields, rawHeaders, 7);
EMS_FIELD_AT(ContentTypeRecord, version, 2);
EMS_FIELD_AT(ContentTypeRecord, type, 3);
EMS_FIELD_AT(ContentTypeRecord, subtype, 4);
EMS_FIELD_AT(ContentTypeRecord, reserved5, 5);
EMS_FIELD_AT(ContentTypeRecord, reserved6, 6);
EMS_FIELD_AT(ContentTypeRecord, reserved7, 7);
static_assert(sizeof(ContentTypeRecord) == 28);
EMS_FIELD_AT(StatusReport, cleared2, 2);
EMS_FIELD_AT(StatusReport, message, 3);
EMS_FIELD_AT(StatusReport, code, 4);
#undef EMS_FIELD_AT
#endif
