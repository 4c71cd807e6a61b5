#pragma once
// The verifier as a client of a tumbra-server, signed in as its operator: it takes the pending
// submissions of each ranking instance when it starts, follows new ones through the instance's
// event stream, judges each on one of its threads, writes the ranking record with the replayed score
// when that beats the player's record of the day, and marks the submission accepted or rejected.
//
// Several verifiers share one server by splitting the users between them: the one whose shard is the
// user id's hash modulo the shard count takes that user's submissions. A player has one pending
// submission at a time, so each user's runs are judged in order by one verifier and no ranking
// record is written twice or lost.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cloud/RunSubmission.h"
#include "common/Result.h"

namespace tumbra::verifier {

struct VerifierOptions {
    std::string server; // "http://127.0.0.1:8787"
    std::string operatorToken;
    std::vector<std::string> instances = {"Ranking", "TestRanking"};
    int threads = 1;
    int shard = 0;
    int shards = 1;
};

// Which verifier of `shards` takes a user's submissions.
int ShardOf(const std::string& uid, int shards);

class Verifier {
public:
    explicit Verifier(VerifierOptions options);
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    // Fails at once on options that cannot work; a server that cannot be reached yet is retried.
    common::Status Start();
    void Stop();

    // Told of each verdict once it is written (on a verifier thread).
    std::function<void(const std::string& instance, const std::string& uid, const Korvel::SubmissionVerdict&)>
        onVerdict;

    // Runs replayed, ranking records written, and verdicts written, since the start.
    int Replays() const { return replays_; }
    int RankingWrites() const { return rankingWrites_; }
    int Verdicts() const { return verdicts_; }
    // Blocks until this many verdicts were written since the start, or the bound has passed; false then.
    bool WaitForVerdicts(int count, std::chrono::milliseconds bound);
    // True once every instance's stream has delivered its first snapshot.
    bool Following() const { return following_ == static_cast<int>(options_.instances.size()); }

private:
    struct Job {
        std::string instance;
        std::string uid;
        Korvel::RunSubmission submission;
    };
    struct Link;

    void Follow(const std::string& instance);
    void Consider(const std::string& instance, const std::string& uid, const nlohmann::json& node);
    void Refetch(Link& link, const std::string& instance, const std::string& uid);
    void HandleEvent(Link& link, const std::string& instance, const std::string& name,
                     const std::string& data);
    void Work();
    void Settle(Link& link, const Job& job);

    VerifierOptions options_;
    std::atomic<bool> running_{false};
    std::atomic<int> replays_{0}, rankingWrites_{0}, verdicts_{0}, following_{0};
    std::mutex mutex_;
    std::condition_variable wake_, judged_;
    std::deque<Job> queue_;
    std::set<std::string> seen_; // instance/uid/id of every submission taken
    std::vector<std::thread> threads_;
    std::mutex streamsMutex_;
    std::vector<std::shared_ptr<Link>> streams_;
};

} // namespace tumbra::verifier
