#include "cloud/DatabaseListener.h"

#include "backend/protocol/JsonPath.h"

namespace Korvel {

namespace {

using nlohmann::json;

void SetAt(json& root, const std::string& path, const json& value) {
    const auto segments = tumbra::protocol::SplitPath(path);
    if (segments.empty()) {
        root = value;
        return;
    }
    json* node = &root;
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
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

DataSnapshot Snapshot(const std::string& key, const json& value) {
    return DataSnapshot{key, !value.is_null(), value.dump()};
}

} // namespace

DatabaseListener::DatabaseListener(bool value, ChildChangedType type, OnEvent onEvent)
    : value_(value), type_(type), onEvent_(std::move(onEvent)) {}

void DatabaseListener::Open(const DatabaseReference& node, const std::string& idToken) {
    const auto segments = tumbra::protocol::SplitPath(node.Path());
    key_ = segments.empty() ? std::string() : segments.back();
    std::vector<std::pair<std::string, std::string>> parameters;
    if (!idToken.empty()) parameters.emplace_back("auth", idToken);
    stream_ = engine::HttpStream::Create(node.RestUrl(parameters));
    stream_->SetHeader("Accept", "text/event-stream");
    stream_->Open();
}

void DatabaseListener::Close() {
    if (stream_) stream_->Close();
    stream_.reset();
}

void DatabaseListener::Poll() {
    if (!stream_) return;
    std::vector<engine::SseEvent> events;
    stream_->Poll(events);
    for (const auto& event : events)
        Apply(event.event, event.data);
    if (!stream_->IsOpen() && !failed_) {
        const std::string why = stream_->Error().empty() ? "the listener's stream ended" : stream_->Error();
        Fail(why);
    }
}

void DatabaseListener::Apply(const std::string& event, const std::string& data) {
    if (event == "keep-alive") return;
    if (event == "cancel" || event == "auth_revoked") {
        json reason = json::parse(data, nullptr, false);
        return Fail(reason.is_string() ? reason.get<std::string>() : event);
    }
    if (event != "put" && event != "patch") return;
    json body = json::parse(data, nullptr, false);
    if (!body.is_object() || !body.contains("path") || !body["path"].is_string() || !body.contains("data"))
        return Fail("the listener received an event that is not a database change");
    const json before = node_;
    const std::string path = body["path"].get<std::string>();
    if (event == "put") {
        SetAt(node_, path, body["data"]);
    } else if (body["data"].is_object()) {
        for (auto it = body["data"].begin(); it != body["data"].end(); ++it)
            SetAt(node_, path + "/" + it.key(), it.value());
    }
    Prune(node_);
    if (node_.is_object() && node_.empty()) node_ = nullptr;
    const bool first = !received_;
    received_ = true;
    if (value_) {
        if (first || before != node_) {
            DataSnapshot snapshot = Snapshot(key_, node_);
            onEvent_(&snapshot, {});
        }
        return;
    }
    Report(first ? json(nullptr) : before);
}

void DatabaseListener::Report(const json& before) {
    static const json kEmpty = json::object();
    const json& was = before.is_object() ? before : kEmpty;
    const json& now = node_.is_object() ? node_ : kEmpty;
    auto report = [&](const std::string& key, const json& value) {
        DataSnapshot snapshot = Snapshot(key, value);
        onEvent_(&snapshot, {});
    };
    if (type_ == ChildChangedType::ChildRemoved) {
        for (auto it = was.begin(); it != was.end(); ++it)
            if (!now.contains(it.key())) report(it.key(), it.value());
        return;
    }
    for (auto it = now.begin(); it != now.end(); ++it) {
        auto old = was.find(it.key());
        if (type_ == ChildChangedType::ChildAdded && old == was.end()) report(it.key(), it.value());
        if (type_ == ChildChangedType::ChildChanged && old != was.end() && *old != it.value())
            report(it.key(), it.value());
    }
}

void DatabaseListener::Fail(const std::string& message) {
    failed_ = true;
    onEvent_(nullptr, message);
}

} // namespace Korvel
