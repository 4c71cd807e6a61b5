// URLs in the browser's build are checked by the browser's own URL parser, the one its fetch uses.
#include "engine/net/HttpUrl.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace engine {
namespace {

// clang-format off
// The scheme ("http:") of an absolute URL, or "!" and the parser's complaint; the caller frees it.
EM_JS(char*, tumbra_url_scheme, (const char* text), {
    var answer;
    try {
        answer = new URL(UTF8ToString(text)).protocol;
    } catch (error) {
        answer = "!" + ((error && error.message) || "not a URL");
    }
    var size = lengthBytesUTF8(answer) + 1, at = _malloc(size);
    stringToUTF8(answer, at, size);
    return at;
});
// clang-format on

} // namespace

common::Status CheckHttpUrl(std::string_view url) {
    const std::string quoted = "'" + std::string(url) + "'";
    if (url.empty()) return common::Fail("Malformed URL: the URL is empty");
    if (url.find_first_of(std::string_view("\0\r\n\t ", 5)) != std::string_view::npos)
        return common::Fail("Malformed URL " + quoted + ": it contains white space or control characters");
    const std::string text(url);
    const std::unique_ptr<char, decltype(&std::free)> answer(tumbra_url_scheme(text.c_str()), &std::free);
    const std::string_view scheme(answer.get());
    if (!scheme.empty() && scheme.front() == '!')
        return common::Fail("Malformed URL " + quoted + ": " + std::string(scheme.substr(1)));
    if (scheme != "http:" && scheme != "https:")
        return common::Fail("Unsupported URL " + quoted + ": only http and https are allowed");
    return {};
}

} // namespace engine
