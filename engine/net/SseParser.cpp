/*
 * Builds events from text that arrives in arbitrary pieces. Feed gathers bytes in line_ until a
 * line end, ProcessLine stores the field of a finished line, and an empty line makes Dispatch emit
 * the event. State carries over between calls, so one parser must see one stream's bytes in order.
 * Breaking the size limit sets failed_, which nothing clears.
 */
#include "engine/net/SseParser.h"

#include <charconv>

namespace engine {

common::Status SseParser::Feed(std::string_view bytes, std::vector<SseEvent>& out) {
    std::size_t i = 0;
    while (!failed_ && i < bytes.size()) {
        // A CR LF pair may be cut between two reads; the LF then ends nothing.
        if (skipLf_) {
            skipLf_ = false;
            if (bytes[i] == '\n') {
                ++i;
                continue;
            }
        }
        const std::size_t end = bytes.find_first_of("\r\n", i);
        const std::string_view piece = bytes.substr(i, end == std::string_view::npos ? end : end - i);
        // Tested before appending, so line_ never grows past the limit even if no line end comes.
        if (line_.size() + piece.size() > maxEventBytes_) {
            failed_ = true;
            break;
        }
        line_.append(piece);
        // The unfinished line stays in line_ and the next Feed continues it.
        if (end == std::string_view::npos) break;
        // With "data: a\r" in one read and "\n" at the start of the next, the LF is skipped; taken
        // as an empty line it would dispatch the event too early.
        skipLf_ = bytes[end] == '\r';
        ProcessLine(line_, out);
        line_.clear();
        i = end + 1;
    }
    if (failed_) return common::Fail("An event on the stream is larger than the limit");
    return {};
}

void SseParser::ProcessLine(std::string_view line, std::vector<SseEvent>& out) {
    if (firstLine_) {
        firstLine_ = false;
        // A UTF-8 byte order mark may precede the first line; the line is complete here, so a mark
        // cut between reads is still found.
        if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    }
    if (line.empty()) {
        Dispatch(out);
        return;
    }
    if (line.front() == ':') return; // comment, used by servers as a keep-alive
    std::string_view field = line;
    std::string_view value;
    if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        field = line.substr(0, colon);
        value = line.substr(colon + 1);
        // One space at most is removed: "data:  x" yields " x". A line without a colon is a field
        // name with an empty value.
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    }
    if (field == "event") {
        event_.assign(value);
    } else if (field == "data") {
        if (data_.size() + value.size() + 1 > maxEventBytes_) {
            failed_ = true;
            return;
        }
        data_.append(value);
        data_.push_back('\n');
    } else if (field == "id") {
        // The id is kept after Dispatch, so later events without an id carry it too.
        if (value.find('\0') == std::string_view::npos) lastId_.assign(value);
    } else if (field == "retry") {
        long ms = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
        // The whole value must be a number: "3000" is taken, while "3000ms", "-5" and an
        // overflowing number leave the previous delay in place.
        if (ec == std::errc() && ptr == value.data() + value.size() && !value.empty() && value.front() != '-')
            retry_ = ms;
    }
    // Any other field is ignored, as the format asks.
}

void SseParser::Dispatch(std::vector<SseEvent>& out) {
    // Without a data line nothing is emitted and the event name is forgotten. A data line with an
    // empty value still left a newline here, so it does yield an event.
    if (data_.empty()) {
        event_.clear();
        return;
    }
    data_.pop_back(); // the newline after the last data line
    out.push_back({event_.empty() ? std::string("message") : std::move(event_), std::move(data_), lastId_});
    // A moved-from string has unspecified content, so both are cleared before the next event.
    event_.clear();
    data_.clear();
}

} // namespace engine
