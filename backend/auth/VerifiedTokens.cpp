#include "backend/auth/VerifiedTokens.h"

#include "backend/auth/Crypto.h"

#include <algorithm>
#include <vector>

namespace tumbra::backend {

VerifiedTokens::VerifiedTokens(std::size_t capacity)
    : perShard_(std::max<std::size_t>(capacity / kShards, 1)) {}

bool VerifiedTokens::SameToken::operator()(const std::string& a, const std::string& b) const {
    return crypto::ConstantTimeEquals(a, b);
}

VerifiedTokens::Shard& VerifiedTokens::ShardOf(const std::string& token) const {
    // The map hashes the whole token again; the shard only needs the end of it, the signature,
    // which is as random as a hash.
    std::size_t mix = 0;
    for (std::size_t i = token.size() > 8 ? token.size() - 8 : 0; i < token.size(); ++i)
        mix = mix * 131 + static_cast<unsigned char>(token[i]);
    return shards_[mix % kShards];
}

std::optional<IdTokenClaims> VerifiedTokens::Find(const std::string& token, std::int64_t nowSeconds) const {
    Shard& shard = ShardOf(token);
    std::lock_guard lock(shard.mutex);
    auto it = shard.tokens.find(token);
    if (it == shard.tokens.end()) return std::nullopt;
    if (it->second.expiresAt <= nowSeconds) {
        shard.tokens.erase(it);
        return std::nullopt;
    }
    return it->second;
}

void VerifiedTokens::Keep(const std::string& token, const IdTokenClaims& claims) {
    Shard& shard = ShardOf(token);
    std::lock_guard lock(shard.mutex);
    if (shard.tokens.size() >= perShard_ && !shard.tokens.count(token)) {
        // Tokens that expire first go first; a full shard of live tokens is forgotten down to
        // half, which costs those players one signature check each.
        std::vector<std::int64_t> expiries;
        expiries.reserve(shard.tokens.size());
        for (const auto& [kept, keptClaims] : shard.tokens)
            expiries.push_back(keptClaims.expiresAt);
        auto middle = expiries.begin() + static_cast<std::ptrdiff_t>(expiries.size() / 2);
        std::nth_element(expiries.begin(), middle, expiries.end());
        const std::int64_t cut = *middle;
        std::erase_if(shard.tokens, [cut](const auto& entry) { return entry.second.expiresAt <= cut; });
    }
    shard.tokens.insert_or_assign(token, claims);
}

std::size_t VerifiedTokens::Size() const {
    std::size_t size = 0;
    for (const Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        size += shard.tokens.size();
    }
    return size;
}

} // namespace tumbra::backend
