// Helper's web requests: one request each, polled once a frame so the frame never waits.
#include <iostream>

#include "engine/net/HttpRequest.h"
#include "engine/net/HttpUrl.h"
#include "engine/task/Cancellation.h"
#include "engine/task/Task.h"
#include "util/Helper.h"
#include "util/Utils.h"

namespace Korvel {

namespace {

using Category = Utils::LogCategory;

// Builds request URLs and runs GET, POST and DELETE as coroutines. Each of them sends its request,
// yields a frame at a time until it is done, then logs the outcome. GET and POST report through
// the optional callbacks and turn a std::exception into a call of failCallback, while cancellation
// passes on to the awaiting code. DELETE has neither callbacks nor a handler, so an exception from
// it reaches the awaiting code.
bool Failed(const engine::HttpRequest& request) {
    return request.Result() != engine::HttpResponse::Result::Success;
}

// Holds the request by reference, so the caller must keep it alive until this completes; the
// callers here own it in their coroutine frame and await at once.
engine::Task<void> WaitDone(const engine::HttpRequest& request) {
    while (!request.IsDone())
        co_await engine::NextFrame();
}

} // namespace

std::string Helper::ComposeUrl(std::string_view hostUrl, std::string_view resource,
                               const std::vector<std::string>& parameters) {
    std::string url;
    url.append(hostUrl).append(resource);
    if (parameters.empty()) return url;
    url += '?';
    // Even entries are keys, odd ones values: a, b, c gives ?a=b&c=, the last key keeping its
    // equals sign without a value.
    for (size_t i = 0; i < parameters.size(); ++i) {
        url += engine::UrlEscape(parameters[i]);
        if (i % 2 == 0)
            url += '=';
        else if (i + 1 < parameters.size())
            url += '&';
    }
    return url;
}

engine::Task<std::optional<std::string>> Helper::ExecuteGet(std::string hostUrl, std::string resource,
                                                            std::function<void()> successCallback,
                                                            std::function<void()> failCallback,
                                                            std::vector<std::string> parameters) {
    std::optional<std::string> body;
    try {
        auto request = engine::HttpRequest::Get(ComposeUrl(hostUrl, resource, parameters));
        Utils::MakeLog(Category::COMMON, request->Url());
        request->Send();
        co_await WaitDone(*request);
        // Status 0 means that no answer came, so body stays empty; the text of an error page is
        // kept even when the request counts as failed below.
        if (request->Status() != 0) body = request->Body();
        if (Failed(*request)) {
            Utils::MakeLog(Category::COMMON, request->Error());
            if (failCallback) failCallback();
        } else {
            Utils::MakeLog(Category::COMMON, "GET [" + request->Body() + "]");
            if (successCallback) successCallback();
        }
    } catch (const engine::OperationCanceled&) {
        // Rethrown ahead of the general handler so that a cancelled wait runs neither callback.
        throw;
    } catch (const std::exception& e) {
        Utils::MakeLog(Category::COMMON, std::string("Web : ") + e.what());
        if (failCallback) failCallback();
    }
    co_return body;
}

engine::Task<void> Helper::ExecutePostJson(std::string hostUrl, std::string resource, std::string json,
                                           std::function<void()> successCallback,
                                           std::function<void()> failCallback) {
    try {
        auto request =
            engine::HttpRequest::Post(ComposeUrl(hostUrl, resource, {}), std::move(json), "application/json");
        Utils::MakeLog(Category::COMMON, request->Url());
        request->Send();
        co_await WaitDone(*request);
        if (Failed(*request)) {
            Utils::MakeLog(Category::COMMON, request->Error());
            if (failCallback) failCallback();
        } else {
            Utils::MakeLog(Category::COMMON, "POST : [" + request->Body() + "]");
            if (successCallback) successCallback();
        }
    } catch (const engine::OperationCanceled&) {
        // As in ExecuteGet, a cancelled wait is not reported as a failure.
        throw;
    } catch (const std::exception& e) {
        std::cout << e.what() << std::endl;
        if (failCallback) failCallback();
    }
}

engine::Task<void> Helper::ExecuteDelete(std::string hostUrl, std::string resource) {
    auto request = engine::HttpRequest::Delete(ComposeUrl(hostUrl, resource, {}));
    Utils::MakeLog(Category::COMMON, request->Url());
    request->Send();
    co_await WaitDone(*request);
    Utils::MakeLog(Category::COMMON, Failed(*request) ? request->Error() : request->Body());
}

} // namespace Korvel
