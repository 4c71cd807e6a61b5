#pragma once
// The outcome of one HTTP exchange as the main thread reads it once the request is done.
#include <map>
#include <string>
#include <string_view>

namespace engine {

struct HttpResponse {
    enum class Result {
        InProgress,
        Success,
        // No usable answer: refused, unreachable, timed out, malformed URL, aborted.
        ConnectionError,
        // The server answered with a status of 400 or more; the body of its error page is kept.
        ProtocolError,
        // An answer arrived but could not be taken in (too large, not the expected format).
        DataProcessingError,
    };

    Result result = Result::InProgress;
    long status = 0;
    std::string body;
    std::string error;
    // Names in lower case: HTTP header names are case-insensitive.
    std::map<std::string, std::string> headers;
};

const char* ToString(HttpResponse::Result result);

// ASCII letters in lower case: how header names are kept and compared (and media types).
std::string LowerAscii(std::string_view text);

} // namespace engine
