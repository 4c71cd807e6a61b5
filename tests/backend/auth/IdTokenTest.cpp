// What VerifyIdToken accepts, and how the signing secret is kept.
#include "AuthFixture.h"

#include "backend/auth/Crypto.h"

#include <sys/stat.h>

#include <fstream>

namespace tumbra::backend::testing {
namespace {

using nlohmann::json;

// The three parts of a token, still in base64url and without their dots.
struct TokenParts {
    std::string header, payload, signature;
};

// Cuts at the first and the last dot, so the token must contain two. For "aa.bbb.c" the dots are
// at 2 and 6, and the payload is the 3 characters from position 3.
TokenParts Split(const std::string& token) {
    const auto first = token.find('.');
    const auto last = token.rfind('.');
    return {token.substr(0, first), token.substr(first + 1, last - first - 1), token.substr(last + 1)};
}

// Decodes the claims without checking the signature, so it works as a plain reader beside
// VerifyIdToken.
json Payload(const std::string& token) {
    std::string text;
    EXPECT_TRUE(crypto::Base64UrlDecode(Split(token).payload, text));
    return json::parse(text);
}

using IdTokens = AuthFixture;

TEST_F(IdTokens, CarryTheHostedClaims) {
    const json guest = SignUp();
    const json payload = Payload(guest["idToken"]);
    EXPECT_EQ(payload["sub"], guest["localId"]);
    EXPECT_EQ(payload["user_id"], guest["localId"]);
    EXPECT_EQ(payload["aud"], "tumbra");
    EXPECT_EQ(payload["iss"], "https://securetoken.google.com/tumbra");
    EXPECT_EQ(payload["iat"], kStartSeconds);
    EXPECT_EQ(payload["auth_time"], kStartSeconds);
    // Times in the token are whole seconds: 1717243200 + 3600 = 1717246800.
    EXPECT_EQ(payload["exp"], kStartSeconds + 3600);
    EXPECT_EQ(payload["firebase"]["sign_in_provider"], "anonymous");
}

TEST_F(IdTokens, ExpireAfterTheirLifetime) {
    const std::string token = SignUp()["idToken"];
    // One second before the end the token still holds; at exactly 3600 seconds it does not, so the
    // expiry moment itself is already too late.
    Advance(3599);
    EXPECT_TRUE(auth_->VerifyIdToken(token));
    Advance(1);
    EXPECT_FALSE(auth_->VerifyIdToken(token));
}

TEST_F(IdTokens, ForgedTokensAreRejected) {
    const std::string token = SignUp()["idToken"];
    const TokenParts parts = Split(token);

    // Both altered payloads are well-formed and later go out with the original signature, so only
    // a signature check over the payload can refuse them.
    json otherUser = Payload(token);
    otherUser["sub"] = otherUser["user_id"] = "someone-else";
    json longer = Payload(token);
    longer["exp"] = kStartSeconds + 100 * 3600;
    const std::string noneHeader = crypto::Base64UrlEncode(R"({"alg":"none","typ":"JWT"})");
    std::string flipped = token;
    // Picks a letter that differs from the present one, since writing a fixed letter could leave
    // the token unchanged.
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';

    TempDir otherDir;
    // The other service has the same settings and the same clock, but its own folder and so its
    // own secret. Its token is refused for its signature alone.
    const std::string otherSecretToken = [&] {
        auto other = MakeService(otherDir.Path());
        return other->SignInAnonymously().Value().idToken;
    }();

    const std::pair<const char*, std::string> forgeries[] = {
        {"empty", ""},
        {"garbage", "garbage"},
        {"three empty parts", ".."},
        {"flipped signature", flipped},
        {"no signature", parts.header + "." + parts.payload + "."},
        {"other user's claims",
         parts.header + "." + crypto::Base64UrlEncode(otherUser.dump()) + "." + parts.signature},
        {"longer lifetime",
         parts.header + "." + crypto::Base64UrlEncode(longer.dump()) + "." + parts.signature},
        {"alg none", noneHeader + "." + parts.payload + "."},
        {"alg none, old signature", noneHeader + "." + parts.payload + "." + parts.signature},
        {"four parts", token + "." + parts.signature},
        {"other server's secret", otherSecretToken},
        {"operator token with a suffix", std::string(kOperatorToken) + "x"},
    };
    for (const auto& [what, forged] : forgeries) {
        EXPECT_FALSE(auth_->VerifyIdToken(forged)) << what;
    }
    // The control: the genuine token still passes, so the refusals above come from the changes
    // made and not from the clock or the service's state.
    EXPECT_TRUE(auth_->VerifyIdToken(token));
}

// The operator token is no JWT; VerifyIdToken recognises the configured string itself. A service
// opened without one must treat the same string like any other bad token.
TEST_F(IdTokens, OperatorTokenGivesOperatorClaimsOnlyWhenConfigured) {
    const auto claims = auth_->VerifyIdToken(kOperatorToken);
    ASSERT_TRUE(claims);
    EXPECT_TRUE(claims->isOperator);
    EXPECT_EQ(claims->uid, "operator");

    TempDir otherDir;
    auto withoutOperator = MakeService(otherDir.Path(), "");
    EXPECT_FALSE(withoutOperator->VerifyIdToken(kOperatorToken));
    EXPECT_FALSE(withoutOperator->VerifyIdToken(""));
}

TEST_F(IdTokens, SecretIsPrivateAndSurvivesARestart) {
    const auto secretFile = dir_.Path() / "token-secret";
    struct stat info {};
    ASSERT_EQ(::stat(secretFile.c_str(), &info), 0);
    // The mask keeps only the permission bits, as st_mode also holds the file type.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    const std::string token = SignUp()["idToken"];
    // Drops the running service before a new one opens the same folder. The server's handlers
    // still go through auth_, so nothing may be posted after this. The old token verifies only if
    // the new service reads the stored secret back.
    auth_.reset();
    auto restarted = MakeService(dir_.Path());
    EXPECT_TRUE(restarted->VerifyIdToken(token));
}

TEST_F(IdTokens, UnsafeOrDamagedSecretIsRefused) {
    TempDir otherDir;
    const auto secretFile = otherDir.Path() / "token-secret";
    // The service is dropped at once; it is opened only to leave a valid secret file behind.
    MakeService(otherDir.Path());

    // The content is still right, so the mode alone must cause this refusal. OpenService is used
    // because MakeService would throw and lose the error.
    ASSERT_EQ(::chmod(secretFile.c_str(), 0644), 0);
    auto readable = OpenService(otherDir.Path());
    ASSERT_FALSE(readable);
    EXPECT_NE(readable.Error().message.find("chmod 600"), std::string::npos) << readable.Error().message;

    ASSERT_EQ(::chmod(secretFile.c_str(), 0600), 0);
    // The mode was restored first, and truncating keeps it, so now only the length is wrong: 5
    // bytes where 32 belong. The temporary stream closes at the end of the statement, before the
    // service reads the file.
    std::ofstream(secretFile, std::ios::trunc) << "short";
    auto damaged = OpenService(otherDir.Path());
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.Error().message.find("damaged"), std::string::npos) << damaged.Error().message;
}

TEST(AuthSettingsCheck, EmptyApiKeyIsRefused) {
    TempDir dir;
    auto service = AuthService::Open(nullptr, dir.Path(), AuthSettings{});
    ASSERT_FALSE(service);
    EXPECT_NE(service.Error().message.find("apiKey"), std::string::npos) << service.Error().message;
}

} // namespace
} // namespace tumbra::backend::testing
