#include "engine/net/detail/HttpSubmit.h"

#include "engine/net/HttpClient.h"
#include "engine/net/HttpUrl.h"

namespace engine {

SubmittedExchange SubmitExchange(HttpRequestSetup setup, HttpClient& client) {
    common::Status usable = CheckHttpUrl(setup.url);
    // The method goes verbatim into the request line; anything but a token could forge a request.
    if (usable && !IsValidHeader(setup.method, ""))
        usable = common::Fail("Malformed HTTP method: it must be a token such as GET or POST");
    SubmittedExchange out{std::make_shared<HttpExchange>(std::move(setup))};
    if (!usable) {
        HttpResponse response;
        response.result = HttpResponse::Result::ConnectionError;
        response.error = usable.Error().message;
        out.exchange->Finish(std::move(response));
        return out;
    }
    out.client = &client;
    client.Submit(out.exchange);
    return out;
}

} // namespace engine
