/*
 * Keeps a local JSON copy of one database node in step with a server-sent event stream and turns
 * each change into snapshots for the owner's callback. Open starts the first connection; from then
 * on Poll drives everything: it reads events into Apply, which edits the copy and reports, and
 * hands an ended stream to Dropped. Dropped either connects at once with a new token, schedules a
 * later try through RetryLater, or gives up through Fail. The copy outlives a dropped stream, so
 * the first event after it can be compared with what was known before.
 */
#include "cloud/DatabaseListener.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/time/Time.h"
#include "protocol/JsonPath.h"
#include "util/Utils.h"

namespace Korvel {

namespace {

using nlohmann::json;

// Writes a value at a slash-separated path, creating the objects on the way; a null value erases
// the last key instead. With path "/a/b" and value 5, a null root becomes {"a":{"b":5}}. An empty
// path replaces the whole document.
void SetAt(json& root, const std::string& path, const json& value) {
    const auto segments = tumbra::protocol::SplitPath(path);
    if (segments.empty()) {
        root = value;
        return;
    }
    json* node = &root;
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        // A plain value in the middle of the path gives way to an object, because a node holds
        // either a value or children.
        if (!node->is_object()) *node = json::object();
        node = &(*node)[segments[i]];
    }
    if (!node->is_object()) *node = json::object();
    if (value.is_null())
        node->erase(segments.back());
    else
        (*node)[segments.back()] = value;
}

// Objects left empty by removals are absent, as in the database.
void Prune(json& node) {
    if (!node.is_object()) return;
    for (auto it = node.begin(); it != node.end();) {
        Prune(it.value());
        if (it.value().is_null() || (it.value().is_object() && it.value().empty()))
            it = node.erase(it);
        else
            ++it;
    }
}

// A null value yields Exists = false and the text "null", which is how a removed or absent node
// reaches the callback.
DataSnapshot Snapshot(const std::string& key, const json& value) {
    return DataSnapshot{key, !value.is_null(), value.dump()};
}

} // namespace

DatabaseListener::DatabaseListener(bool value, ChildChangedType type, OnEvent onEvent)
    : value_(value), type_(type), onEvent_(std::move(onEvent)), jitter_(std::random_device{}()) {}

// Starts from an empty copy, unlike a reconnection, which goes through Connect alone and keeps
// data_ for comparison.
void DatabaseListener::Open(const DatabaseReference& node, TokenSource tokens) {
    Close();
    node_ = node;
    tokens_ = std::move(tokens);
    const auto segments = tumbra::protocol::SplitPath(node.Path());
    key_ = segments.empty() ? std::string() : segments.back();
    data_ = nullptr;
    listening_ = true;
    failedTries_ = 0;
    refreshed_ = revoked_ = false;
    Connect(false);
}

void DatabaseListener::Connect(bool refreshToken) {
    retryAt_ = -1;
    // Each attempt takes a new number, and the callback below compares it. A token arriving late
    // for an older attempt is ignored instead of replacing the stream of a newer one.
    const int connection = ++connection_;
    std::weak_ptr<DatabaseListener> weak = weak_from_this();
    auto start = [weak, connection](bool ok, const std::string& token) {
        auto self = weak.lock();
        if (!self || !self->listening_ || self->connection_ != connection) return;
        if (!ok) return self->RetryLater("no valid sign-in for the listener");
        std::vector<std::pair<std::string, std::string>> parameters;
        if (!token.empty()) parameters.emplace_back("auth", token);
        self->stream_ = engine::HttpStream::Create(self->node_.RestUrl(parameters));
        self->stream_->SetHeader("Accept", "text/event-stream");
        self->stream_->SetIdleTimeout(IdleSeconds);
        self->stream_->Open();
        self->fresh_ = true;
    };
    if (tokens_)
        tokens_(refreshToken, start);
    else
        start(true, {});
}

void DatabaseListener::Close() {
    listening_ = false;
    retryAt_ = -1;
    if (stream_) stream_->Close();
    stream_.reset();
}

void DatabaseListener::Poll() {
    if (!listening_) return;
    if (!stream_) {
        // With no stream and a negative retryAt_, a token is still awaited, so there is nothing to
        // do yet.
        if (retryAt_ >= 0 && engine::Time::realtimeSinceStartup() >= retryAt_) {
            ++reconnections_;
            Connect(false);
        }
        return;
    }
    std::vector<engine::SseEvent> events;
    stream_->Poll(events);
    if (!events.empty()) {
        // The server took this connection: the next drop starts again from the shortest pause.
        failedTries_ = 0;
        refreshed_ = false;
    }
    for (const auto& event : events) {
        Apply(event.event, event.data);
        // An event may have closed the listener, through Fail or from the callback; the events
        // left in this batch must then not be applied.
        if (!listening_) return;
    }
    if (stream_ && !stream_->IsOpen()) Dropped();
}

void DatabaseListener::Dropped() {
    // Status and error belong to the stream, so they are copied before it is released.
    const long status = stream_->Status();
    const std::string error = stream_->Error();
    stream_.reset();
    // The database answers a refused token and a refused read alike: one new token tells them apart.
    if ((status == 401 || revoked_) && !refreshed_) {
        revoked_ = false;
        refreshed_ = true;
        ++reconnections_;
        return Connect(true);
    }
    revoked_ = false;
    // Other 4xx answers would come back the same on every try, so they are final. 408 (timeout)
    // and 429 (too many requests) are temporary and are retried, as are server errors and lost
    // connections.
    if (status >= 400 && status < 500 && status != 408 && status != 429) return Fail(error);
    RetryLater(error.empty() ? "the server ended the stream" : error);
}

void DatabaseListener::RetryLater(const std::string& why) {
    // With failedTries_ at 0 the bound is 0.5 s and the pause 0.25 to 0.5 s; at 3 it is 4 s and 2
    // to 4 s. From 6 on, 0.5 * 64 = 32 is capped at 30, giving 15 to 30 s.
    const double longest = std::min(LongestRetrySeconds, FirstRetrySeconds * std::pow(2.0, failedTries_));
    ++failedTries_;
    const double pause = std::uniform_real_distribution<double>(longest / 2, longest)(jitter_);
    retryAt_ = engine::Time::realtimeSinceStartup() + pause;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", pause);
    Utils::MakeLog(Utils::LogCategory::RECONNECT, "The listener on /" + node_.Path() + " lost its stream (" +
                                                      why + "); it connects again in " + seconds + " s");
}

void DatabaseListener::Apply(const std::string& event, const std::string& data) {
    if (event == "keep-alive") return;
    if (event == "auth_revoked") {
        // The server ends the stream; the next connection goes with a new token.
        revoked_ = true;
        return;
    }
    if (event == "cancel") {
        json reason = json::parse(data, nullptr, false);
        return Fail(reason.is_string() ? reason.get<std::string>() : event);
    }
    if (event != "put" && event != "patch") return;
    json body = json::parse(data, nullptr, false);
    if (!body.is_object() || !body.contains("path") || !body["path"].is_string() || !body.contains("data"))
        return Fail("the listener received an event that is not a database change");
    // The edits below change data_ in place, so the comparison needs a full copy of the earlier
    // state.
    const json before = data_;
    const std::string path = body["path"].get<std::string>();
    if (event == "put") {
        SetAt(data_, path, body["data"]);
    } else if (body["data"].is_object()) {
        // A patch sets only the keys it names and leaves their siblings alone: {"a":1,"b":null} at
        // "/x" writes x/a and removes x/b. A put replaces everything at its path.
        for (auto it = body["data"].begin(); it != body["data"].end(); ++it)
            SetAt(data_, path + "/" + it.key(), it.value());
    }
    Prune(data_);
    // Prune removes empty children but cannot remove the root itself, so an emptied root is turned
    // into null here and reads as not existing.
    if (data_.is_object() && data_.empty()) data_ = nullptr;
    const bool first = fresh_;
    fresh_ = false;
    if (value_) {
        if (first || before != data_) {
            DataSnapshot snapshot = Snapshot(key_, data_);
            onEvent_(&snapshot, {});
        }
        return;
    }
    Report(before);
}

// Compares the direct children before and after the event. A plain value or null counts as having
// no children, so on the first connection every child is reported as added.
void DatabaseListener::Report(const json& before) {
    static const json kEmpty = json::object();
    const json& was = before.is_object() ? before : kEmpty;
    const json& now = data_.is_object() ? data_ : kEmpty;
    auto report = [&](const std::string& key, const json& value) {
        DataSnapshot snapshot = Snapshot(key, value);
        onEvent_(&snapshot, {});
    };
    if (type_ == ChildChangedType::ChildRemoved) {
        // A removed child is reported with its last known value, since the new copy no longer
        // holds it.
        for (auto it = was.begin(); it != was.end(); ++it)
            if (!now.contains(it.key())) report(it.key(), it.value());
        return;
    }
    for (auto it = now.begin(); it != now.end(); ++it) {
        auto old = was.find(it.key());
        if (type_ == ChildChangedType::ChildAdded && old == was.end()) report(it.key(), it.value());
        // The comparison is deep: a change anywhere below a child reports that whole child once.
        if (type_ == ChildChangedType::ChildChanged && old != was.end() && *old != it.value())
            report(it.key(), it.value());
    }
}

// Closes first, so the callback finds the listener already detached; a null snapshot marks the
// call as an error.
void DatabaseListener::Fail(const std::string& message) {
    Close();
    onEvent_(nullptr, message);
}

} // namespace Korvel
