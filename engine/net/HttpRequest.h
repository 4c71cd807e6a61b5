#pragma once
// One HTTP request, sent once and polled by its owner once per frame until it is done. The work
// happens on the HTTP client's worker; the handle only reads the finished outcome, so game code
// stays on the main thread. Dropping the last handle aborts a request still in flight.
#include "engine/net/HttpResponse.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class HttpClient;
class HttpExchange;

class HttpRequest {
public:
    static constexpr double kDefaultTimeoutSeconds = 10.0;

    static std::shared_ptr<HttpRequest> Get(std::string url);
    static std::shared_ptr<HttpRequest> Post(std::string url, std::string body, std::string contentType);
    static std::shared_ptr<HttpRequest> Put(std::string url, std::string body, std::string contentType);
    static std::shared_ptr<HttpRequest> Patch(std::string url, std::string body, std::string contentType);
    static std::shared_ptr<HttpRequest> Delete(std::string url);

    HttpRequest(std::string method, std::string url, std::string body);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Before Send only. A header that would break the request line is refused with a warning.
    HttpRequest& SetHeader(std::string name, std::string value);
    // Limits the whole exchange and the connection set-up alike; 0 or less: no overall limit,
    // the connection set-up still gives up after the default.
    HttpRequest& SetTimeout(double seconds);

    // Starts the request (on the current world's client); a malformed URL finishes it at once as a
    // connection error.
    void Send();
    void Send(HttpClient& client);
    // Ends a request in flight as a connection error "Request aborted".
    void Abort();

    bool IsSent() const { return exchange_ != nullptr; }
    bool IsDone() const;
    HttpResponse::Result Result() const;
    long Status() const;
    // The outcome's parts; empty until the request is done.
    const std::string& Body() const;
    const std::string& Error() const;
    const HttpResponse& Response() const;
    // A response header by name, any case; empty when absent.
    std::string Header(std::string_view name) const;

    const std::string& Method() const { return method_; }
    const std::string& Url() const { return url_; }

private:
    std::string method_;
    std::string url_;
    std::string body_;
    std::vector<std::pair<std::string, std::string>> headers_;
    double timeoutSeconds_ = kDefaultTimeoutSeconds;
    std::shared_ptr<HttpExchange> exchange_;
    HttpClient* client_ = nullptr;
};

} // namespace engine
