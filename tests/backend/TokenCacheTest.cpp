// The kept ID tokens: bounded, expiring, and never mistaken for a token that differs in a byte.
#include <gtest/gtest.h>

#include "backend/auth/VerifiedTokens.h"

namespace tumbra::backend::test {
namespace {

// Sets only the two fields these tests look at. The expiry is in the same unit as the time passed
// to Find.
IdTokenClaims ClaimsOf(const std::string& uid, std::int64_t expiresAt) {
    IdTokenClaims claims;
    claims.uid = uid;
    claims.expiresAt = expiresAt;
    return claims;
}

TEST(VerifiedTokensTest, KeepsTokensUntilTheyExpireAndOnlyTheSameBytes) {
    VerifiedTokens tokens;
    const std::string token = "header.payload.signature-of-alice";
    tokens.Keep(token, ClaimsOf("alice", 2000));
    // The expiry is exclusive: with 2000 the token is still found at 1999 and gone at 2000.
    ASSERT_TRUE(tokens.Find(token, 1999));
    EXPECT_EQ(tokens.Find(token, 1999)->uid, "alice");
    std::string changed = token;
    // "header." takes indexes 0 to 6, so this changes only the case of the p in "payload". The
    // lookups at 1000 are well before the expiry, so a miss can only come from the bytes.
    changed[7] = 'P';
    EXPECT_FALSE(tokens.Find(changed, 1000));
    EXPECT_FALSE(tokens.Find(token.substr(0, token.size() - 1), 1000));
    EXPECT_FALSE(tokens.Find(token, 2000)) << "a token is gone at its expiry";
    // The lookup at the expiry also has to drop the entry, not just hide it.
    EXPECT_EQ(tokens.Size(), 0u);
}

TEST(VerifiedTokensTest, AFullCacheForgetsTheTokensThatExpireFirst) {
    VerifiedTokens tokens(64);
    // Expiries rise with i, from 10000 for token-0 to 19999 for token-9999, so the tokens that
    // expire first are also the oldest.
    for (int i = 0; i < 10'000; ++i)
        tokens.Keep("token-" + std::to_string(i), ClaimsOf("u" + std::to_string(i), 10'000 + i));
    EXPECT_LE(tokens.Size(), 64u);
    EXPECT_TRUE(tokens.Find("token-9999", 0)) << "the newest token is kept";
    // At time 0 nothing has expired, so this miss shows that the token was pushed out by the
    // limit.
    EXPECT_FALSE(tokens.Find("token-0", 0));
}

} // namespace
} // namespace tumbra::backend::test
