/*
 * Gathers the parts of a request, hands a copy of them to an HTTP client on Send, and reads the
 * outcome back from the shared exchange. exchange_ doubles as the mark that the request was sent:
 * once it is set, headers and further sends are refused with a warning. The getters go through
 * Response(), which yields an empty response until the exchange is done, so they can be called at
 * any time.
 */
#include "engine/net/HttpRequest.h"

#include "engine/log/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpUrl.h"
#include "engine/net/detail/HttpExchange.h"
#include "engine/net/detail/HttpSubmit.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

std::shared_ptr<HttpRequest> WithBody(std::string method, std::string url, std::string body,
                                      std::string contentType) {
    auto request = std::make_shared<HttpRequest>(std::move(method), std::move(url), std::move(body));
    // An empty content type sets no header at all, rather than one with an empty value.
    if (!contentType.empty()) request->SetHeader("Content-Type", std::move(contentType));
    return request;
}

// Static, so the references that Body(), Error() and Response() return before the end stay valid.
const HttpResponse& EmptyResponse() {
    static const HttpResponse empty;
    return empty;
}

} // namespace

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    return std::make_shared<HttpRequest>("GET", std::move(url), std::string());
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, std::string body, std::string contentType) {
    return WithBody("POST", std::move(url), std::move(body), std::move(contentType));
}

std::shared_ptr<HttpRequest> HttpRequest::Put(std::string url, std::string body, std::string contentType) {
    return WithBody("PUT", std::move(url), std::move(body), std::move(contentType));
}

std::shared_ptr<HttpRequest> HttpRequest::Patch(std::string url, std::string body, std::string contentType) {
    return WithBody("PATCH", std::move(url), std::move(body), std::move(contentType));
}

std::shared_ptr<HttpRequest> HttpRequest::Delete(std::string url) {
    return std::make_shared<HttpRequest>("DELETE", std::move(url), std::string());
}

HttpRequest::HttpRequest(std::string method, std::string url, std::string body)
    : method_(std::move(method)), url_(std::move(url)), body_(std::move(body)) {}

HttpRequest::~HttpRequest() {
    Abort();
}

HttpRequest& HttpRequest::SetHeader(std::string name, std::string value) {
    if (exchange_) {
        Log::Warning("HTTP header " + name + " set after the request to " + url_ + " was sent; ignored");
    } else if (!IsValidHeader(name, value)) {
        Log::Warning("HTTP header '" + name + "' for " + url_ +
                     " has characters a header cannot carry; ignored");
    } else {
        auto same = [&](const auto& h) {
            return std::equal(
                h.first.begin(), h.first.end(), name.begin(), name.end(),
                [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
        };
        // Setting "content-type" after "Content-Type" leaves one entry, the later one. The erase
        // must come before name is moved, because the comparison reads it.
        headers_.erase(std::remove_if(headers_.begin(), headers_.end(), same), headers_.end());
        headers_.emplace_back(std::move(name), std::move(value));
    }
    return *this;
}

HttpRequest& HttpRequest::SetTimeout(double seconds) {
    timeoutSeconds_ = seconds;
    return *this;
}

void HttpRequest::Send() {
    Send(HttpClient::Instance());
}

void HttpRequest::Send(HttpClient& client) {
    if (exchange_) {
        Log::Warning("HTTP request to " + url_ + " sent twice; the second send is ignored");
        return;
    }
    HttpRequestSetup setup;
    setup.method = method_;
    setup.url = url_;
    setup.body = body_;
    setup.headers = headers_;
    setup.timeoutMs = TimeoutMilliseconds(timeoutSeconds_);
    const long defaultMs = TimeoutMilliseconds(kDefaultTimeoutSeconds);
    // A limit of 3 s also bounds the connection set-up at 3 s, one of 60 s leaves that at the
    // default 10 s, and no limit gives it the default as well.
    setup.connectTimeoutMs = setup.timeoutMs > 0 ? std::min(setup.timeoutMs, defaultMs) : defaultMs;
    auto submitted = SubmitExchange(std::move(setup), client);
    // Kept even when the exchange is already finished on return, so the error can be read like any
    // other outcome.
    exchange_ = std::move(submitted.exchange);
    client_ = submitted.client;
}

void HttpRequest::Abort() {
    if (!exchange_ || exchange_->IsDone()) return;
    // The exchange is ended before the wake-up, so that the worker finds it done and drops the
    // transfer; the other way round it could look too early and go back to waiting. client_ is not
    // owned, and is used only while the exchange is open.
    exchange_->Abort("Request aborted");
    if (client_) client_->Wake();
}

bool HttpRequest::IsDone() const {
    return exchange_ && exchange_->IsDone();
}

HttpResponse::Result HttpRequest::Result() const {
    return Response().result;
}

long HttpRequest::Status() const {
    return Response().status;
}

const std::string& HttpRequest::Body() const {
    return Response().body;
}

const std::string& HttpRequest::Error() const {
    return Response().error;
}

const HttpResponse& HttpRequest::Response() const {
    // The reference points into the exchange, which this request keeps alive.
    return IsDone() ? exchange_->Response() : EmptyResponse();
}

std::string HttpRequest::Header(std::string_view name) const {
    // The stored names are in lower case, so the wanted one is lowered too. A header the server
    // repeated comes back as one value joined with ", ".
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto& headers = Response().headers;
    const auto it = headers.find(key);
    return it == headers.end() ? std::string() : it->second;
}

} // namespace engine
