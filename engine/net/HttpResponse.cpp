/*
 * Gives response outcomes a fixed name and turns text into lower case; neither function keeps
 * state.
 */
#include "engine/net/HttpResponse.h"

#include <algorithm>
#include <cctype>

namespace engine {

const char* ToString(HttpResponse::Result result) {
    switch (result) {
    case HttpResponse::Result::InProgress:
        return "InProgress";
    case HttpResponse::Result::Success:
        return "Success";
    case HttpResponse::Result::ConnectionError:
        return "ConnectionError";
    case HttpResponse::Result::ProtocolError:
        return "ProtocolError";
    case HttpResponse::Result::DataProcessingError:
        return "DataProcessingError";
    }
    // Reached only by a value that matches no enumerator, as a cast can produce, so the caller
    // still gets a printable string.
    return "Unknown";
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace engine
