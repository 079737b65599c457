#include "decode/header_decoder.h"

HeaderDecoder MakeHeaderDecoder(DecoderSwitches switches, const char* rawHeaders) {
    return {switches, rawHeaders, false, {}};
}

const DeclaredLookup& DeclaredCharsetOf(HeaderDecoder& decoder) {
    if (!decoder.declaredLooked) {
        decoder.declared = DeclaredCharset(decoder.rawHeaders, decoder.switches.utf8);
        decoder.declaredLooked = true;
    }
    return decoder.declared;
}
