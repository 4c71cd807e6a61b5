#pragma once
// One listener on the streaming endpoint: it keeps its own copy of the node, applies each "put" and
// "patch" event to it, and reports the value or the children that changed.
#include <functional>
#include <memory>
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

class DatabaseListener {
public:
    // What the stream raised: a snapshot, or a database error with its message.
    using OnEvent = std::function<void(const DataSnapshot* snapshot, const std::string& error)>;

    // value: the whole node on every change; otherwise the children of the given kind. Children do
    // not move in the REST protocol (it carries no priorities), so ChildMoved never fires.
    DatabaseListener(bool value, ChildChangedType type, OnEvent onEvent);

    void Open(const DatabaseReference& node, const std::string& idToken);
    void Close();
    // Reads what arrived; called once a frame.
    void Poll();
    bool IsOpen() const { return stream_ && stream_->IsOpen(); }

    // Applies one event of the stream (tests drive it directly).
    void Apply(const std::string& event, const std::string& data);

private:
    void Report(const nlohmann::json& before);
    void Fail(const std::string& message);

    bool value_;
    ChildChangedType type_;
    OnEvent onEvent_;
    std::shared_ptr<engine::HttpStream> stream_;
    std::string key_;
    nlohmann::json node_;
    bool received_ = false;
    bool failed_ = false;
};

} // namespace Korvel
