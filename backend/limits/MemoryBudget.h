#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tumbra::backend {

// Bytes the server holds on its clients' behalf (headers being received, bodies being read,
// answers not yet read, events waiting for their listeners), in one account for the whole server
// and one for each client key (an address). A client that asks for more than its share, or a
// moment when the server as a whole has no room, is refused before the bytes are held. Safe to
// call from any thread.
class MemoryBudget {
public:
    // Why a take was refused: the key has its share, or the server as a whole is full.
    enum class Refusal { None, Client, Server };

    // 0 for either: no bound of that kind.
    MemoryBudget(std::uint64_t totalBytes, std::uint64_t perKeyBytes)
        : total_(totalBytes), perKey_(perKeyBytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Takes `bytes` for `key` (may be empty: charged to the server alone); refused, taking
    // nothing, when the key's share or the whole would go beyond its bound.
    Refusal Take(const std::string& key, std::uint64_t bytes);
    void Give(const std::string& key, std::uint64_t bytes);

    std::uint64_t Used() const;
    std::uint64_t UsedBy(const std::string& key) const;

    // Bytes held while it lives; grows and shrinks with what its owner holds.
    class Hold {
    public:
        Hold() = default;
        Hold(MemoryBudget* budget, std::string key) : budget_(budget), key_(std::move(key)) {}
        ~Hold() { Release(); }
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        // Holds exactly `bytes` from now on; refused, holding what it held, when the budget has
        // no room for the growth. Shrinking always succeeds.
        Refusal Resize(std::uint64_t bytes);
        void Release() { Resize(0); }
        std::uint64_t Bytes() const { return bytes_; }

    private:
        MemoryBudget* budget_ = nullptr;
        std::string key_;
        std::uint64_t bytes_ = 0;
    };

private:
    const std::uint64_t total_;
    const std::uint64_t perKey_;
    mutable std::mutex mutex_;
    std::uint64_t used_ = 0;
    std::unordered_map<std::string, std::uint64_t> byKey_; // only keys holding bytes
};

} // namespace tumbra::backend
