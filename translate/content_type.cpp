// The content type the incoming translator hands back: a static record, for the host
// reads it after the call and frees nothing.
#include "translate/translators.h"

namespace {

char OutputVersion[10];
char OutputType[50];
char OutputSubtype[100];
ContentTypeRecord OutputContentTypeRecord = {28, OutputVersion, OutputType, OutputSubtype, 0, 0, 0};

void CopyTruncated(char* destination, std::size_t size, const char* source) {
    std::size_t n = 0;
    while (n + 1 < size && source[n] != '\0') {
        destination[n] = source[n];
        ++n;
    }
    destination[n] = '\0';
}

}  // namespace

bool HasContentType(const ContentTypeRecord* type) {
    return type != nullptr && type->version != nullptr && type->type != nullptr &&
           type->subtype != nullptr;
}

ContentTypeRecord* OutputContentType() {
    return &OutputContentTypeRecord;
}

ContentTypeRecord* CopyToOutputContentType(const ContentTypeRecord& type) {
    CopyTruncated(OutputVersion, sizeof OutputVersion, type.version);
    CopyTruncated(OutputType, sizeof OutputType, type.type);
    CopyTruncated(OutputSubtype, sizeof OutputSubtype, type.subtype);
    return &OutputContentTypeRecord;
}
