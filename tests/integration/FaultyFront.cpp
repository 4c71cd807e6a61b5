#include "integration/FaultyFront.h"

#include <chrono>

namespace integration {

namespace {

bool Internal(const std::string& header) {
    for (const char* name : {"Host", "Content-Length", "Content-Type", "Connection", "REMOTE_ADDR",
                             "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT", "Accept-Encoding"})
        if (header == name) return true;
    return false;
}

} // namespace

FaultyFront::FaultyFront(int backendPort) : backendPort_(backendPort) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    };
    auto& routes = server_.Routes();
    routes.Get(".*", handler);
    routes.Post(".*", handler);
    routes.Put(".*", handler);
    routes.Patch(".*", handler);
    routes.Delete(".*", handler);
    server_.Start();
}

FaultyFront::~FaultyFront() {
    {
        // Setting the flag under the lock keeps a request from missing the wake-up between its
        // check and its sleep. server_ is declared last, so it is destroyed first, while the mutex
        // and the condition its handlers use still exist.
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    closing_.notify_all();
}

void FaultyFront::Add(FaultRule rule) {
    std::lock_guard lock(mutex_);
    rules_.push_back(std::move(rule));
}

void FaultyFront::Clear() {
    // The requests held so far are let go too, so that what follows is waited for in full.
    std::unique_lock lock(mutex_);
    rules_.clear();
    // A count rather than a flag: a request held at 0 leaves when this becomes 1, while one held
    // later remembers 1 and sleeps on.
    ++releases_;
    closing_.notify_all();
    closing_.wait(lock, [this] { return hanging_ == 0; });
}

int FaultyFront::Faulted() const {
    std::lock_guard lock(mutex_);
    return faulted_;
}

int FaultyFront::Hanging() const {
    std::lock_guard lock(mutex_);
    return hanging_;
}

std::string FaultyFront::Url() const {
    std::string url = server_.Url("/");
    return url.substr(0, url.size() - 1);
}

bool FaultyFront::Pick(const httplib::Request& request, Fault& fault) {
    std::lock_guard lock(mutex_);
    // The first rule that fits wins, in the order they were added. With times = 2 a rule takes two
    // requests, then stays in the list at 0 and is skipped; a negative count is never lowered.
    for (FaultRule& rule : rules_) {
        if (rule.times == 0) continue;
        if (!rule.method.empty() && rule.method != request.method) continue;
        if (request.target.find(rule.targetPart) == std::string::npos) continue;
        // The empty text is found in every target, so without the emptiness check a rule with no
        // unlessPart would take nothing.
        if (!rule.unlessPart.empty() && request.target.find(rule.unlessPart) != std::string::npos) continue;
        if (rule.times > 0) --rule.times;
        ++faulted_;
        fault = rule.fault;
        return true;
    }
    return false;
}

void FaultyFront::Handle(const httplib::Request& request, httplib::Response& response) {
    Fault fault{};
    if (Pick(request, fault)) {
        switch (fault) {
        case Fault::Hang: {
            std::unique_lock lock(mutex_);
            ++hanging_;
            const int release = releases_;
            closing_.wait_for(lock, std::chrono::seconds(60),
                              [this, release] { return closed_ || releases_ != release; });
            --hanging_;
            // Clear waits on the same condition for hanging_ to reach 0.
            closing_.notify_all();
            response.status = 503;
            return;
        }
        case Fault::ServerError:
            response.status = 500;
            response.set_content("{\"error\": \"internal\"}", "application/json");
            return;
        case Fault::Garbage:
            response.status = 200;
            response.set_content("<html>502 upstream</html>", "text/html");
            return;
        }
    }
    httplib::Client backend("127.0.0.1", backendPort_);
    backend.set_read_timeout(30, 0);
    httplib::Headers headers;
    for (const auto& [name, value] : request.headers)
        if (!Internal(name)) headers.emplace(name, value);
    const std::string type = request.get_header_value("Content-Type");
    auto send = [&]() -> httplib::Result {
        const char* body = request.body.data();
        const size_t size = request.body.size();
        if (request.method == "GET") return backend.Get(request.target, headers);
        if (request.method == "POST") return backend.Post(request.target, headers, body, size, type);
        if (request.method == "PUT") return backend.Put(request.target, headers, body, size, type);
        if (request.method == "PATCH") return backend.Patch(request.target, headers, body, size, type);
        return backend.Delete(request.target, headers, body, size, type);
    };
    httplib::Result answer = send();
    // No answer at all, such as a refused connection or a read past 30 seconds, becomes 502,
    // distinct from the 500 of a ServerError rule.
    if (!answer) {
        response.status = 502;
        return;
    }
    response.status = answer->status;
    response.set_content(answer->body, answer->get_header_value("Content-Type"));
}

} // namespace integration
