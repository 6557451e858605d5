#pragma once
// UriEncoding: percent-encoding of texts for addresses, byte by byte of the
// UTF-8 form, as the source runtime's encodeURIComponent and encodeURI did.
// The HTTP helper encodes whole query texts with the first, the channel its
// WebSocket address with the second.
#include <string>
#include <string_view>

class UriEncoding {
public:
    UriEncoding() = delete;

    // Keeps ASCII letters, digits and - _ . ! ~ * ' ( ); every other byte
    // becomes "%" and two upper-case hex digits ("=" and "&" included).
    static std::string component(std::string_view text);
    // Like component, but also keeps the marks that structure an address:
    // ; , / ? : @ & = + $ #.
    static std::string uri(std::string_view text);
};
