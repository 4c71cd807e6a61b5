/*
 * Turns a transfer result into a fixed name; the strings are literals, so the caller may keep the
 * pointer and must not free it.
 */
#include "engine/net/HttpResponse.h"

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
    // Reached for a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

} // namespace engine
