/*
 * Turns a raw request target into a decoded path and query parameters, and looks up parameters and
 * headers by name. ParseTarget cuts the target at its separators first and decodes each part
 * afterwards, so an escaped separator stays part of the text around it.
 */
#include "backend/http/Request.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "common/Hex.h"

namespace tumbra::backend {

// With `plusIsSpace`, "a%2Fb+c" becomes "a/b c". A '%' without two hex digits after it, as in
// "%zz" or a final "%4", is kept as it stands.
std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Most text has no escape at all: copy runs of plain characters whole.
        size_t run = text.find_first_of(plusIsSpace ? "%+" : "%", i);
        if (run == std::string_view::npos) run = text.size();
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size()) break;
        char c = text[i];
        if (c == '%' && i + 2 < text.size() && common::HexDigit(text[i + 1]) >= 0 &&
            common::HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(common::HexDigit(text[i + 1]) * 16 + common::HexDigit(text[i + 2]));
            // Skips the two digits; the loop's own step passes the '%'.
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

bool CaseLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter because tolower is undefined for negative values, which a plain char
        // can hold.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// A parameter sent without a value also reads as empty; HasParam tells it from a missing one.
std::string Request::Param(const std::string& name) const {
    auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
}

std::string Request::Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

void ParseTarget(Request& request) {
    std::string_view target = request.target;
    size_t mark = target.find('?');
    // With no '?' the whole target is the path. A '+' in a path is a literal plus.
    request.path = PercentDecode(target.substr(0, mark), false);
    request.query.clear();
    if (mark == std::string_view::npos) return;
    std::string_view rest = target.substr(mark + 1);
    // A pair sent twice counts once.
    std::set<std::string_view> seen;
    while (!rest.empty()) {
        size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        // Pairs are compared undecoded: "a=1&a=1" leaves one entry, while "a=1&a=2" leaves two.
        if (pair.empty() || !seen.insert(pair).second) continue;
        size_t eq = pair.find('=');
        // A pair without '=' is all key and gets an empty value; "=x" has no key and is dropped.
        std::string_view key = pair.substr(0, eq);
        if (key.empty()) continue;
        std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        request.query.emplace(PercentDecode(key, true), PercentDecode(value, true));
    }
}

} // namespace tumbra::backend
