#pragma once

#include <cstddef>
#include <cstdint>

#include <boost/beast/http/basic_parser.hpp>

#include "backend/http/Request.h"

namespace tumbra::backend {

// Reads one request straight into a Request, holding the framing to what no proxy can read two
// ways: one Content-Length, never beside chunked encoding, and no other transfer coding. The
// header count and the body size are checked as the bytes arrive.
class RequestParser : public boost::beast::http::basic_parser<true> {
public:
    using error_code = boost::beast::error_code;
    using string_view = boost::beast::string_view;

    RequestParser(Request& request, size_t maxHeaderCount)
        : request_(request), maxHeaderCount_(maxHeaderCount) {}

    // The route's limit, set once the header is read and before the body is.
    void BodyLimit(size_t bytes) { bodyLimit_ = bytes; }
    // Whether the sender asked to hear "100 Continue" before sending its body.
    bool ExpectsContinue() const { return expectsContinue_; }
    int Version() const { return version_; }

private:
    void on_request_impl(boost::beast::http::verb, string_view method, string_view target, int version,
                         error_code&) override;
    void on_response_impl(int, string_view, int, error_code&) override {}
    void on_field_impl(boost::beast::http::field name, string_view nameText, string_view value,
                       error_code& ec) override;
    void on_header_impl(error_code&) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code& ec) override;
    size_t on_body_impl(string_view data, error_code& ec) override;
    void on_chunk_header_impl(std::uint64_t size, string_view, error_code& ec) override;
    size_t on_chunk_body_impl(std::uint64_t, string_view data, error_code& ec) override;
    void on_finish_impl(error_code&) override {}

    Request& request_;
    const size_t maxHeaderCount_;
    size_t bodyLimit_ = 0;
    size_t headerCount_ = 0;
    bool sawContentLength_ = false;
    bool expectsContinue_ = false;
    int version_ = 11;
};

} // namespace tumbra::backend
