/*
 * Follows the submissions of the configured instances over the server's event streams, judges the
 * pending ones and writes verdicts and ranking records back. Start launches the workers and one
 * follower thread per instance. Followers turn events into whole nodes, and Consider queues each
 * pending submission of this shard once; workers take them from the queue and finish them in
 * Settle. mutex_ guards the queue, the seen keys and the verdict count, while streamsMutex_ guards
 * the list of open streams that Stop has to break off.
 */
#include "Verifier.h"

#include <chrono>
#include <optional>

#include <httplib.h>

#include "Judge.h"
#include "engine/log/Log.h"
#include "engine/net/SseParser.h"
#include "protocol/JsonPath.h"
#include "protocol/RankingRecord.h"

namespace tumbra::verifier {

namespace {

using nlohmann::json;

// Path "ranking/u1" in instance "Ranking" gives "/ranking/u1.json?ns=Ranking".
std::string Target(const std::string& path, const std::string& instance) {
    return "/" + path + ".json?ns=" + instance;
}

} // namespace

// Maps a uid to 0 to shards - 1, so that processes started with the same shard count divide the
// players without talking to each other. An empty uid keeps the start value 2166136261, which with
// 4 shards is shard 1.
int ShardOf(const std::string& uid, int shards) {
    // FNV-1a: the same on every machine and every build, unlike std::hash.
    uint32_t hash = 2166136261u;
    // Unsigned, so bytes above 127 hash alike whether or not the platform's char is signed.
    for (unsigned char c : uid) {
        hash ^= c;
        hash *= 16777619u;
    }
    return shards <= 1 ? 0 : static_cast<int>(hash % static_cast<uint32_t>(shards));
}

// One connection to the server, as the operator.
struct Verifier::Link {
    httplib::Client client;
    httplib::Headers headers;

    Link(const VerifierOptions& options, int readSeconds) : client(options.server) {
        headers = {{"Authorization", "Bearer " + options.operatorToken}};
        client.set_connection_timeout(5);
        client.set_read_timeout(readSeconds);
        client.set_keep_alive(true);
    }

    std::optional<json> Get(const std::string& path, const std::string& instance) {
        auto reply = client.Get(Target(path, instance).c_str(), headers);
        if (!reply || reply->status != 200) return std::nullopt;
        json value = json::parse(reply->body, nullptr, false);
        if (value.is_discarded()) return std::nullopt;
        return value;
    }
    // Any method other than PUT is sent as PATCH. The target already has its query, so the print
    // option is joined with an ampersand.
    bool Send(const char* method, const std::string& path, const std::string& instance, const json& body) {
        const std::string target = Target(path, instance) + "&print=silent";
        auto reply = std::string(method) == "PUT"
                         ? client.Put(target.c_str(), headers, body.dump(), "application/json")
                         : client.Patch(target.c_str(), headers, body.dump(), "application/json");
        return reply && (reply->status == 200 || reply->status == 204);
    }
    std::optional<int64_t> Now() {
        auto reply = client.Get("/time", headers);
        if (!reply || reply->status != 200) return std::nullopt;
        try {
            // Throws on text that is no number or does not fit, which counts as having no time.
            return std::stoll(reply->body);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
};

Verifier::Verifier(VerifierOptions options) : options_(std::move(options)) {}

Verifier::~Verifier() {
    Stop();
}

// All options are checked before any thread starts, so a failed Start leaves nothing to stop.
common::Status Verifier::Start() {
    if (options_.server.rfind("http://", 0) != 0 && options_.server.rfind("https://", 0) != 0)
        return common::Fail("the server is no http:// or https:// address: " + options_.server);
    if (options_.operatorToken.empty()) return common::Fail("the operator token is empty");
    if (options_.threads < 1 || options_.threads > 256) return common::Fail("threads is 1 to 256");
    if (options_.shards < 1 || options_.shard < 0 || options_.shard >= options_.shards)
        return common::Fail("the shard is 0 to the shard count less one");
    if (options_.instances.empty()) return common::Fail("no ranking instance to follow");
    // The content's digest is read once for the process: here, rather than with the first run.
    if (Korvel::Tumbra::ContentDigest().empty()) return common::Fail("the game's content cannot be read");
    // Set before the threads exist, since both loops leave as soon as they read false.
    running_ = true;
    for (int i = 0; i < options_.threads; ++i)
        threads_.emplace_back([this] { Work(); });
    for (const std::string& instance : options_.instances)
        threads_.emplace_back([this, instance] { Follow(instance); });
    return {};
}

void Verifier::Stop() {
    // Only the call that flips the flag goes on; a Stop before Start or a second one returns at
    // once.
    if (!running_.exchange(false)) return;
    wake_.notify_all();
    {
        std::lock_guard lock(streamsMutex_);
        // Breaks off the streaming Get a follower is blocked in, which could otherwise hold up the
        // join until its read timeout.
        for (const auto& link : streams_)
            link->client.stop();
    }
    // Joined with streamsMutex_ released: a follower takes it to remove its link, so holding it
    // here would deadlock.
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
    streams_.clear();
}

void Verifier::Follow(const std::string& instance) {
    // Lives outside the loop, so an instance adds to following_ once, however often its stream is
    // reopened.
    bool counted = false;
    while (running_) {
        auto link = std::make_shared<Link>(options_, 120);
        {
            std::lock_guard lock(streamsMutex_);
            // Tested under the mutex Stop holds while stopping streams: either the link is listed
            // in time for Stop to reach it, or the follower sees the flag and leaves.
            if (!running_) return;
            streams_.push_back(link);
        }
        // New for each connection, so half an event from a broken stream is not joined to the next
        // one.
        engine::SseParser parser;
        std::vector<engine::SseEvent> events;
        // The stream occupies its own connection for as long as it lasts, so single nodes are read
        // over a second one.
        Link fetcher(options_, 10);
        httplib::Headers headers = link->headers;
        headers.emplace("Accept", "text/event-stream");
        link->client.Get(Target("submissions", instance).c_str(), headers,
                         [&](const char* data, size_t length) {
                             if (!running_) return false;
                             events.clear();
                             if (!parser.Feed(std::string_view(data, length), events)) return false;
                             for (const engine::SseEvent& event : events) {
                                 HandleEvent(fetcher, instance, event.event, event.data);
                                 // Counted after the event is handled, so by then the submissions
                                 // of that first put have been considered.
                                 if (event.event == "put" && !counted) {
                                     counted = true;
                                     ++following_;
                                 }
                             }
                             return running_.load();
                         });
        {
            std::lock_guard lock(streamsMutex_);
            std::erase(streams_, link);
        }
        if (!running_) return;
        // The server is away or ended the stream: follow it again shortly; what was pending meanwhile
        // comes in the new stream's first snapshot.
        std::unique_lock lock(mutex_);
        // Waits half a second between attempts, but Stop can end the wait early.
        wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return !running_; });
    }
}

// Sorts an event by how deep its path goes. A put at "/u1" carries the whole node and is
// considered as it is; a change at "/u1/state" or "/u1/record" tells only a part, so the node is
// fetched whole. At the root, each key of the data is treated as a path of its own, so "u1" and
// "u1/state" take the same two ways.
void Verifier::HandleEvent(Link& link, const std::string& instance, const std::string& name,
                           const std::string& data) {
    if (name != "put" && name != "patch") return;
    const json event = json::parse(data, nullptr, false);
    if (!event.is_object() || !event.contains("path") || !event["path"].is_string()) return;
    const protocol::PathSegments at = protocol::SplitPath(event["path"].get<std::string>());
    const json& value = event.contains("data") ? event["data"] : json();
    // A change to one field: the verifier's own verdict, or a part of a node to read whole.
    auto partial = [&](const std::string& uid, const std::string& field, const json& changed) {
        // Any state but pending needs no work. This also drops the echo of verdicts, which would
        // otherwise cost a fetch each.
        if (field == "state" && changed != Korvel::Submission::Pending) return;
        if (field != "state" && field != "record" && field != "id") return;
        Refetch(link, instance, uid);
    };
    if (at.empty()) {
        if (!value.is_object()) return;
        for (const auto& [key, node] : value.items()) {
            const protocol::PathSegments keyPath = protocol::SplitPath(key);
            if (keyPath.size() == 1)
                Consider(instance, key, node);
            else if (keyPath.size() == 2)
                partial(keyPath[0], keyPath[1], node);
            else if (!keyPath.empty())
                Refetch(link, instance, keyPath[0]);
        }
        return;
    }
    if (at.size() == 1 && name == "put") return Consider(instance, at[0], value);
    // What is left is a patch of one node, which holds just the changed fields. If the state is
    // among them it decides; otherwise the node is read whole.
    if (at.size() == 1) {
        if (value.is_object() && value.contains("state")) return partial(at[0], "state", value["state"]);
        return Refetch(link, instance, at[0]);
    }
    partial(at[0], at[1], value);
}

void Verifier::Refetch(Link& link, const std::string& instance, const std::string& uid) {
    // Consider tests the shard too, but testing here saves the request for other shards' players.
    if (ShardOf(uid, options_.shards) != options_.shard) return;
    if (auto node = link.Get("submissions/" + uid, instance)) Consider(instance, uid, *node);
}

void Verifier::Consider(const std::string& instance, const std::string& uid, const json& node) {
    if (ShardOf(uid, options_.shards) != options_.shard) return;
    if (!node.is_object() || node.value("state", "") != Korvel::Submission::Pending) return;
    auto submission = Korvel::RunSubmission::FromJson(node);
    if (!submission) {
        engine::Log::Warning("A pending submission of " + uid + " lacks a field; it waits for a sound one");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // The same submission can arrive through a snapshot, a put and a refetch; the key, such as
        // "Ranking/u1/r7", lets it into the queue once. A new id for the same player is a new job.
        if (!seen_.insert(instance + "/" + uid + "/" + submission->id).second) return;
        queue_.push_back({instance, uid, std::move(*submission)});
    }
    wake_.notify_one();
}

void Verifier::Work() {
    Link link(options_, 10);
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !running_ || !queue_.empty(); });
            // Tested before the queue is used, so Stop does not wait for queued jobs; they are
            // still pending on the server.
            if (!running_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with the mutex released, so workers replay side by side and followers can go on
        // queueing.
        Settle(link, job);
    }
}

// Writes the ranking before the verdict. While the state is still pending a failed ranking write
// can be retried, so that path forgets the seen key and leaves the submission to a later delivery.
void Verifier::Settle(Link& link, const Job& job) {
    const std::optional<int64_t> now = link.Now();
    if (!now) {
        // Without the server's clock no verdict: the submission stays pending, taken again when the
        // stream comes back.
        std::lock_guard lock(mutex_);
        seen_.erase(job.instance + "/" + job.uid + "/" + job.submission.id);
        return;
    }
    Korvel::SubmissionVerdict verdict = Judge(job.submission, *now);
    ++replays_;
    if (verdict.accepted) {
        const std::string at = "ranking/" + job.uid;
        const std::optional<json> current = link.Get(at, job.instance);
        std::optional<protocol::RankingRecord> standing;
        if (current && current->is_string())
            standing = protocol::ParseRankingRecord(current->get<std::string>());
        // The record of the day counts while it is at most a day old, as the board reads it.
        const bool beats =
            !standing || standing->milliseconds + kDayMs < *now || verdict.score > standing->score;
        // Against a standing 900 from two hours ago, 950 is written but 800 and an equal 900 are
        // not; if the 900 is 25 hours old, 800 replaces it. A score of 0 is never written.
        if (beats && verdict.score > 0) {
            if (!link.Send("PUT", at, job.instance,
                           protocol::FormatRankingRecord({verdict.score, job.submission.playedAtMs}))) {
                std::lock_guard lock(mutex_);
                seen_.erase(job.instance + "/" + job.uid + "/" + job.submission.id);
                return;
            }
            ++rankingWrites_;
            verdict.ranked = true;
        }
    }
    verdict.verifiedAtMs = *now;
    if (!link.Send("PATCH", "submissions/" + job.uid, job.instance, verdict.ToJson())) {
        engine::Log::Warning("The verdict on a run of " + job.uid + " could not be written");
        return;
    }
    // Called on the worker's thread without the mutex, and before the count rises, so whoever
    // WaitForVerdicts releases finds the counted callbacks done.
    if (onVerdict) onVerdict(job.instance, job.uid, verdict);
    {
        std::lock_guard lock(mutex_);
        ++verdicts_;
    }
    judged_.notify_all();
}

// The count is the total of verdicts written so far, rejections included, not of those since the
// call. Returns false if the bound passes first.
bool Verifier::WaitForVerdicts(int count, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return judged_.wait_for(lock, bound, [&] { return verdicts_ >= count; });
}

} // namespace tumbra::verifier
