#pragma once
// Reader of the server-sent events text format: bytes arrive in arbitrary pieces and come out as
// whole events. Database listeners ride on it, so every split of a line or of a CR LF pair between
// two network reads must give the same events.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Result.h"

namespace engine {

struct SseEvent {
    std::string event; // "message" when the server names none
    std::string data;  // the data lines joined by "\n"
    std::string id;    // the last event id seen so far on the stream

    bool operator==(const SseEvent&) const = default;
};

class SseParser {
public:
    // A line or an event larger than this ends the stream as bad data instead of eating memory.
    static constexpr std::size_t kMaxEventBytes = 32u * 1024u * 1024u;

    explicit SseParser(std::size_t maxEventBytes = kMaxEventBytes) : maxEventBytes_(maxEventBytes) {}

    // Appends every event completed by these bytes to out. Fails once the input broke the size
    // limit; the parser then ignores everything after.
    common::Status Feed(std::string_view bytes, std::vector<SseEvent>& out);

    bool Failed() const { return failed_; }
    // The reconnection delay the server asked for with a "retry" field.
    std::optional<long> RetryMilliseconds() const { return retry_; }

private:
    void ProcessLine(std::string_view line, std::vector<SseEvent>& out);
    void Dispatch(std::vector<SseEvent>& out);

    std::size_t maxEventBytes_;
    std::string line_;
    std::string event_;
    std::string data_;
    std::string lastId_;
    std::optional<long> retry_;
    bool skipLf_ = false;
    bool firstLine_ = true;
    bool failed_ = false;
};

} // namespace engine
