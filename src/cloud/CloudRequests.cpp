/*
 * Holds each request from Send until its completion has been given an answer, by Poll when the
 * request is done or by CancelAll when it is ended early. Both take requests out of the list
 * before running completions, so a completion may send again.
 */
#include "cloud/CloudRequests.h"

#include <nlohmann/json.hpp>

namespace Korvel {

// Looks for the server's text in two shapes, {"error":"X"} and {"error":{"message":"X"}}, and
// falls back to the transport's error for any other body.
std::string CloudAnswer::Message() const {
    if (canceled) return "canceled";
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_object()) {
        auto error = json.find("error");
        if (error != json.end()) {
            if (error->is_string()) return error->get<std::string>();
            if (error->is_object() && error->contains("message") && (*error)["message"].is_string())
                return (*error)["message"].get<std::string>();
        }
    }
    return error;
}

void CloudRequests::Send(std::shared_ptr<engine::HttpRequest> request, double timeoutSeconds, Done done) {
    request->SetTimeout(timeoutSeconds);
    request->Send();
    inFlight_.push_back({std::move(request), std::move(done)});
}

void CloudRequests::Poll() {
    std::vector<Pending> finished;
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
        if (it->request->IsDone()) {
            finished.push_back(std::move(*it));
            it = inFlight_.erase(it);
        } else {
            ++it;
        }
    }
    // Completions run after the walk is over, since a Send from one of them would invalidate its
    // iterators.
    for (Pending& p : finished) {
        const engine::HttpResponse& r = p.request->Response();
        CloudAnswer answer{false, r.result, r.status, r.body, r.error};
        if (p.done) p.done(answer);
    }
}

// The destructor comes through here too, so whatever a completion captures must still be alive
// then.
void CloudRequests::CancelAll() {
    std::vector<Pending> canceled = std::move(inFlight_);
    inFlight_.clear();
    for (Pending& p : canceled) {
        p.request->Abort();
        CloudAnswer answer;
        answer.canceled = true;
        answer.error = "canceled";
        if (p.done) p.done(answer);
    }
}

} // namespace Korvel
