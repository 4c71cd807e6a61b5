#pragma once
// Checks on what callers hand to the HTTP client, done on the caller's thread so that a bad URL or
// header becomes an error result at once instead of a surprise inside the transfer.
#include <string>
#include <string_view>

#include "common/Result.h"

namespace engine {

// Fails, saying what is wrong, unless the URL is an absolute http or https URL.
common::Status CheckHttpUrl(std::string_view url);

// A header name must be an HTTP token and its value must not break the header line, otherwise a
// caller-supplied value could smuggle extra header lines into the request.
bool IsValidHeader(std::string_view name, std::string_view value);

// Percent-encodes everything but the unreserved characters, for query keys and values.
std::string UrlEscape(std::string_view text);

} // namespace engine
