#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tumbra::backend {

// Header names compare without regard to case.
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using Headers = std::multimap<std::string, std::string, CaseLess>;
using Params = std::multimap<std::string, std::string>;

// One HTTP request as the routes see it, whatever carried it.
struct Request {
    std::string method;
    std::string target; // as sent: path and query
    std::string path;   // percent-decoded, without the query
    Params query;       // percent-decoded, '+' read as a space
    Headers headers;
    std::string body;
    std::string clientAddress;

    bool HasParam(const std::string& name) const { return query.count(name) > 0; }
    // The first value of the parameter or header; empty when there is none.
    std::string Param(const std::string& name) const;
    std::string Header(const std::string& name) const;
};

// %XX escapes decoded; '+' becomes a space when `plusIsSpace` (query strings and form bodies).
std::string PercentDecode(std::string_view text, bool plusIsSpace);

// Fills the request's path and query from its target.
void ParseTarget(Request& request);

// A long answer (server-sent events) the connection writes out piece by piece. The connection
// holds the only lasting reference; its end ends the stream.
class Stream {
public:
    virtual ~Stream() = default;
    // `wake` may be called on any thread whenever there is text to take or the stream has ended.
    virtual void Begin(std::function<void()> wake) = 0;
    struct Piece {
        std::vector<std::shared_ptr<const std::string>> texts; // written out in order, unchanged
        bool ended = false;                                    // nothing more will come after `texts`
    };
    virtual Piece Take() = 0;
    // How long the stream may stay silent; after that Quiet() is called, which may queue a
    // keep-alive or end the stream.
    virtual std::chrono::milliseconds Interval() const = 0;
    virtual void Quiet() = 0;
    // The peer has gone, or the server stops.
    virtual void End() = 0;
};

struct Response {
    int status = 200;
    std::string contentType;
    std::string body;
    std::shared_ptr<const std::string> sharedBody; // answered in place of `body` when set
    std::vector<std::pair<std::string, std::string>> headers;
    // Set for an answer that stays open: the status and headers go out, then the stream's text.
    std::shared_ptr<Stream> stream;
    // On routes that may answer later (writes waiting for their commit), set before the handler
    // runs. A handler that answers later sets `later`, keeps `finish` and calls it once, from any
    // thread, when the response holds the answer; no thread waits meanwhile.
    std::function<void()> finish;
    bool later = false;

    void Set(std::string text, std::string type) {
        body = std::move(text);
        contentType = std::move(type);
    }
    void Share(std::shared_ptr<const std::string> text, std::string type) {
        sharedBody = std::move(text);
        contentType = std::move(type);
    }
    const std::string& Body() const { return sharedBody ? *sharedBody : body; }
    void SetHeader(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
    }
};

} // namespace tumbra::backend
