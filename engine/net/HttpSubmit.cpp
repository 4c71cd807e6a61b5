#include "engine/net/HttpSubmit.h"

#include "engine/net/HttpClient.h"
#include "engine/net/HttpUrl.h"

namespace engine {

SubmittedExchange SubmitExchange(HttpRequestSetup setup, HttpClient& client) {
    std::string problem = CheckHttpUrl(setup.url);
    // The method goes verbatim into the request line; anything but a token could forge a request.
    if (problem.empty() && !IsValidHeader(setup.method, ""))
        problem = "Malformed HTTP method: it must be a token such as GET or POST";
    SubmittedExchange out{std::make_shared<HttpExchange>(std::move(setup))};
    if (!problem.empty()) {
        HttpResponse response;
        response.result = HttpResponse::Result::ConnectionError;
        response.error = std::move(problem);
        out.exchange->Finish(std::move(response));
        return out;
    }
    out.client = &client;
    client.Submit(out.exchange);
    return out;
}

} // namespace engine
