#pragma once
// One listener on the streaming endpoint: it keeps its own copy of the node, applies each "put" and
// "patch" event to it, and reports the value or the children that changed. Like the hosted
// database's own clients it stays attached through a dropped connection or a restarted server: it
// connects again after growing pauses, and the node's current value, which the server sends first
// on every connection, is reported again (a value listener) or compared with the copy it kept (a
// child listener), so what changed while it was away is not lost.
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "cloud/DataSnapshot.h"
#include "cloud/DatabaseReference.h"
#include "engine/net/HttpStream.h"
#include "util/EnumTraits.h"

namespace Korvel {

#define KORVEL_CHILD_CHANGED_TYPE(X)                                                                         \
    X(ChildAdded, 0)                                                                                         \
    X(ChildChanged, 1)                                                                                       \
    X(ChildRemoved, 2)                                                                                       \
    X(ChildMoved, 3)
KORVEL_ENUM(ChildChangedType, KORVEL_CHILD_CHANGED_TYPE)

class DatabaseListener : public std::enable_shared_from_this<DatabaseListener> {
public:
    // What the stream raised: a snapshot, or a database error with its message.
    using OnEvent = std::function<void(const DataSnapshot* snapshot, const std::string& error)>;
    using TokenCallBack = std::function<void(bool ok, const std::string& token)>;
    // Hands out the ID token for each connection; refresh: the server refused the last one.
    using TokenSource = std::function<void(bool refresh, TokenCallBack use)>;

    // The pause before the first new try after a drop; it doubles after each try that fails, up to
    // the longest, and is drawn between half of it and all of it, so that the players of a
    // restarted server do not all come back in the same instant.
    static constexpr double FirstRetrySeconds = 0.5;
    static constexpr double LongestRetrySeconds = 30;
    // The server sends a keep-alive every half minute; a stream silent for longer has died unseen.
    static constexpr double IdleSeconds = 90;

    // value: the whole node on every change; otherwise the children of the given kind. Children do
    // not move in the REST protocol (it carries no priorities), so ChildMoved never fires.
    DatabaseListener(bool value, ChildChangedType type, OnEvent onEvent);

    // Connects now, and again whenever the stream drops, until Close or a refusal of the database.
    // Owned through a shared pointer (a token may arrive after the listener has gone).
    void Open(const DatabaseReference& node, TokenSource tokens = {});
    void Close();
    // Reads what arrived and connects again when the pause after a drop is over; once a frame.
    void Poll();
    bool IsOpen() const { return stream_ && stream_->IsOpen(); }
    // Attached: connected, connecting or waiting to connect again.
    bool IsListening() const { return listening_; }
    // Connections made after the first one.
    int Reconnections() const { return reconnections_; }

    // Applies one event of the stream (tests drive it directly).
    void Apply(const std::string& event, const std::string& data);

private:
    void Connect(bool refreshToken);
    void Dropped();
    void RetryLater(const std::string& why);
    void Report(const nlohmann::json& before);
    void Fail(const std::string& message);

    bool value_;
    ChildChangedType type_;
    OnEvent onEvent_;
    DatabaseReference node_;
    TokenSource tokens_;
    std::shared_ptr<engine::HttpStream> stream_;
    std::string key_;
    nlohmann::json data_;
    // The next event is the first of a connection: a value listener reports it even when unchanged.
    bool fresh_ = true;
    bool listening_ = false;
    // Tells a token that comes back after Close or after a newer connection from the current one.
    int connection_ = 0;
    int failedTries_ = 0;
    int reconnections_ = 0;
    // A refused token has been refreshed once since the last connection that worked.
    bool refreshed_ = false;
    // The server said the token is no longer valid; the stream it ends is taken again with a new one.
    bool revoked_ = false;
    // Real time of the next try; negative: none is due.
    double retryAt_ = -1;
    std::minstd_rand jitter_;
};

} // namespace Korvel
