/*
 * Receives the parser's callbacks for one request and copies the request line, headers and body
 * into the Request, setting an error code to refuse the message. The body limit starts at zero, so
 * BodyLimit must be called before a body is read. Counters and flags are not reset, so each
 * request needs a new parser.
 */
#include "backend/http/RequestParser.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>

namespace tumbra::backend {

namespace http = boost::beast::http;

void RequestParser::on_request_impl(http::verb, string_view method, string_view target, int version,
                                    error_code&) {
    request_.method.assign(method.data(), method.size());
    request_.target.assign(target.data(), target.size());
    version_ = version;
}

void RequestParser::on_field_impl(http::field name, string_view nameText, string_view value, error_code& ec) {
    // With a limit of 100, the 101st header fails and is not stored.
    if (++headerCount_ > maxHeaderCount_) {
        ec = http::error::header_limit;
        return;
    }
    if (name == http::field::content_length) {
        // The parser itself takes "5, 5" and a repeated equal length as one; a proxy may not.
        if (sawContentLength_ || value.find(',') != string_view::npos) {
            ec = http::error::bad_content_length;
            return;
        }
        sawContentLength_ = true;
    } else if (name == http::field::transfer_encoding) {
        // A list such as "gzip, chunked" is refused too, since the whole value must match.
        if (!boost::beast::iequals(value, "chunked")) {
            ec = http::error::bad_transfer_encoding;
            return;
        }
    } else if (name == http::field::expect) {
        expectsContinue_ = boost::beast::iequals(value, "100-continue");
    }
    request_.headers.emplace(std::string(nameText), std::string(value));
}

void RequestParser::on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code& ec) {
    // A chunked body announces no length; its size is checked chunk by chunk instead.
    if (!length) return;
    // Tested before the reserve, so an oversized declared length never leads to an allocation.
    if (*length > bodyLimit_) {
        ec = http::error::body_limit;
        return;
    }
    request_.body.reserve(static_cast<size_t>(*length));
}

size_t RequestParser::on_body_impl(string_view data, error_code& ec) {
    // Compares with the room left: at a limit of 10 with 8 bytes stored, a piece of 3 is refused.
    // The stored size stays within the limit, so the subtraction does not wrap.
    if (data.size() > bodyLimit_ - request_.body.size()) {
        ec = http::error::body_limit;
        return 0;
    }
    request_.body.append(data.data(), data.size());
    return data.size();
}

void RequestParser::on_chunk_header_impl(std::uint64_t size, string_view, error_code& ec) {
    // Refuses a chunk by its declared size, before its data arrives. Adding that 64-bit size to
    // the stored size instead could overflow.
    if (size > bodyLimit_ - request_.body.size()) ec = http::error::body_limit;
}

size_t RequestParser::on_chunk_body_impl(std::uint64_t, string_view data, error_code& ec) {
    return on_body_impl(data, ec);
}

} // namespace tumbra::backend
