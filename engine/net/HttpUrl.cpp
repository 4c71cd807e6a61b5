/*
 * Checks URLs and header fields before a request is made from them, and percent-encodes text. The
 * URL check rejects empty text and white space first, then lets libcurl parse the rest and looks
 * at the scheme it found. The functions keep no state between calls, and the header check also
 * serves SubmitExchange for testing the HTTP method.
 */
#include "engine/net/HttpUrl.h"

#include <memory>
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

namespace engine {
namespace {

// The ranges are spelled out, so the locale has no say in which letters count.
bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

#ifndef __EMSCRIPTEN__
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};
#endif

} // namespace

// The browser's build checks URLs with the browser's own parser (FetchUrl.cpp).
#ifndef __EMSCRIPTEN__

common::Status CheckHttpUrl(std::string_view url) {
    std::string quoted;
    quoted.append(1, '\'').append(url).append(1, '\'');
    if (url.empty()) return common::Fail("Malformed URL: the URL is empty");
    // The explicit length 5 keeps the leading NUL in the set; without it the view would end there
    // and be empty. A NUL must be caught here because curl reads the text below only up to the
    // first one.
    if (url.find_first_of(std::string_view("\0\r\n\t ", 5)) != std::string_view::npos)
        return common::Fail("Malformed URL " + quoted + ": it contains white space or control characters");
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle) return common::Fail("Malformed URL " + quoted + ": out of memory");
    const std::string text(url);
    // With flags 0 curl does not guess a scheme, so "example.com/x" fails here.
    if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK)
        return common::Fail("Malformed URL " + quoted + ": " + curl_url_strerror(rc));
    char* rawScheme = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &rawScheme, 0) != CURLUE_OK)
        return common::Fail("Malformed URL " + quoted + ": no scheme");
    // Curl allocated this string, so it has to go back through curl_free on each return below.
    std::unique_ptr<char, CurlStringDeleter> scheme(rawScheme);
    const std::string_view s(scheme.get());
    if (s != "http" && s != "https")
        return common::Fail("Unsupported URL " + quoted + ": only http and https are allowed");
    return {};
}
#endif

bool IsValidHeader(std::string_view name, std::string_view value) {
    if (name.empty()) return false;
    for (char c : name)
        if (!IsTokenChar(c)) return false;
    // An empty value passes, while an empty name does not.
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

std::string UrlEscape(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // The high half of the byte comes first: a space is 0x20, giving digits 2 and 0, so
            // "%20". The unsigned char keeps both indexes within 0 to 15.
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

} // namespace engine
