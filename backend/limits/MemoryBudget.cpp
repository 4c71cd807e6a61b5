/*
 * Keeps a running total and a count for each key under one mutex, so both bounds are checked and
 * charged in one step. A Hold remembers what it took and passes only differences to Take and Give,
 * returning the rest when it is destroyed.
 */
#include "backend/limits/MemoryBudget.h"

#include <utility>

namespace tumbra::backend {

MemoryBudget::Refusal MemoryBudget::Take(const std::string& key, std::uint64_t bytes) {
    if (bytes == 0) return Refusal::None;
    std::lock_guard lock(mutex_);
    if (!key.empty()) {
        std::uint64_t& held = byKey_[key];
        // Compares with the room left, since a sum could overflow: with a bound of 100 and 80
        // held, 30 is more than 20 and is refused.
        if (perKey_ && bytes > perKey_ - std::min(held, perKey_)) {
            // The lookup above may have just created this entry; a refused key must not stay in
            // the map.
            if (held == 0) byKey_.erase(key);
            return Refusal::Client;
        }
        if (total_ && bytes > total_ - std::min(used_, total_)) {
            if (held == 0) byKey_.erase(key);
            return Refusal::Server;
        }
        held += bytes;
    } else if (total_ && bytes > total_ - std::min(used_, total_)) {
        return Refusal::Server;
    }
    used_ += bytes;
    return Refusal::None;
}

void MemoryBudget::Give(const std::string& key, std::uint64_t bytes) {
    if (bytes == 0) return;
    std::lock_guard lock(mutex_);
    used_ -= std::min(used_, bytes);
    if (key.empty()) return;
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return;
    it->second -= std::min(it->second, bytes);
    if (it->second == 0) byKey_.erase(it);
}

std::uint64_t MemoryBudget::Used() const {
    std::lock_guard lock(mutex_);
    return used_;
}

std::uint64_t MemoryBudget::UsedBy(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = byKey_.find(key);
    return it == byKey_.end() ? 0 : it->second;
}

MemoryBudget::Hold::Hold(Hold&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), key_(std::move(other.key_)),
      bytes_(std::exchange(other.bytes_, 0)) {}

MemoryBudget::Hold& MemoryBudget::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        // Returns this hold's own bytes before its budget and key are overwritten.
        Release();
        budget_ = std::exchange(other.budget_, nullptr);
        key_ = std::move(other.key_);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

MemoryBudget::Refusal MemoryBudget::Hold::Resize(std::uint64_t bytes) {
    // A hold without a budget, such as one moved from, accepts any size and counts nothing.
    if (!budget_ || bytes == bytes_) return Refusal::None;
    if (bytes < bytes_) {
        budget_->Give(key_, bytes_ - bytes);
    } else if (Refusal refused = budget_->Take(key_, bytes - bytes_); refused != Refusal::None) {
        return refused;
    }
    bytes_ = bytes;
    return Refusal::None;
}

} // namespace tumbra::backend
