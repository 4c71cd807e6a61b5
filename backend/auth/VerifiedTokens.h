#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "backend/auth/IdToken.h"

namespace tumbra::backend {

// ID tokens whose signature has already been checked, with what they say. A player sends the same
// token with every request for an hour; checking its signature once instead of on every request
// takes the digest off the path of a read. Only tokens that passed the check are kept, so forged
// tokens cannot fill it, and each is kept only until it expires. Revocation is not the cache's
// business: its callers check it on every use. Safe to use from any thread.
class VerifiedTokens {
public:
    // At most `capacity` tokens are kept; beyond it the oldest part is forgotten.
    explicit VerifiedTokens(std::size_t capacity = 8192);

    // The claims of `token` if it was kept and has not expired at `nowSeconds`.
    std::optional<IdTokenClaims> Find(const std::string& token, std::int64_t nowSeconds) const;
    void Keep(const std::string& token, const IdTokenClaims& claims);
    std::size_t Size() const;

private:
    // Tokens are compared in constant time: which bytes of a kept token a guess shares must not
    // show in how long the comparison takes.
    struct SameToken {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::string, IdTokenClaims, std::hash<std::string>, SameToken> tokens;
    };
    static constexpr std::size_t kShards = 16;

    Shard& ShardOf(const std::string& token) const;

    std::size_t perShard_;
    mutable std::array<Shard, kShards> shards_;
};

} // namespace tumbra::backend
