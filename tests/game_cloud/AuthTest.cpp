// Sign-in: the kept guest, the stored sign-in kind, the progress guard.
#include <sys/stat.h>

#include "CloudFixture.h"
#include "engine/log/Log.h"

using namespace cloudtest;
using Korvel::SignInType;

TEST_F(CloudTest, AGuestSignInIsStoredBeforeItsCallbackAndSurvivesARestart) {
    StartCloud();
    EXPECT_EQ(Auth()->GetSignedInType(), SignInType::Unknown);
    EXPECT_FALSE(Auth()->IsAuthed());
    EXPECT_FALSE(Auth()->HasCurrentUser());

    int first = 0, second = 0, failed = 0;
    Auth()->SignInGuestAsync(
        [&] {
            ++first;
            EXPECT_EQ(engine::Preferences::Instance().GetInt("SignedInType"), 2);
            EXPECT_EQ(engine::Preferences::Instance().GetInt("isAuthed"), 1);
        },
        [&] { ++failed; });
    // Started in the same frame: dropped by the guard, its callbacks never run.
    Auth()->SignInGuestAsync([&] { ++second; }, [&] { ++second; });
    ASSERT_TRUE(PumpUntil([&] { return first == 1; }));
    eng().StepFrames(3);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(failed, 0);
    const std::string uid = Auth()->GetCurrentUserId().value_or("");
    ASSERT_FALSE(uid.empty());

    struct stat info {};
    ASSERT_EQ(::stat(Korvel::AuthSession::DefaultFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the refresh token is the owner's alone";

    // A new run: the same user comes back, with the same record.
    Restart();
    StartCloud();
    EXPECT_EQ(Auth()->GetCurrentUserId(), uid) << "kept across runs, as the service keeps it";
    EXPECT_EQ(SignIn(), uid);

    engine::LogCapture log;
    Auth()->SignOut();
    EXPECT_EQ(engine::Preferences::Instance().GetInt("isAuthed"), 0);
    EXPECT_FALSE(Auth()->HasCurrentUser());
    eng().Step();
    EXPECT_EQ(Auth()->GetSignedInType(), SignInType::SignedOut);
    // Signed out, the next guest is a new user.
    EXPECT_NE(SignIn(), uid);
}

TEST_F(CloudTest, SignInsTheServerRefusesEndInTheFailurePath) {
    StartCloud();
    engine::LogCapture log;
    int failed = 0, succeeded = 0;
    Auth()->SignFacebookAsync(
        "token", [&] { ++succeeded; }, [&] { ++failed; });
    ASSERT_TRUE(PumpUntil([&] { return failed == 1; }));
    EXPECT_TRUE(log.Contains("SignIn Faulted : OPERATION_NOT_ALLOWED"));
    Auth()->SignInTestEmailAndPasswordAsync([&] { ++succeeded; }, [&] { ++failed; });
    ASSERT_TRUE(PumpUntil([&] { return failed == 2; }));
    // Apple sign-ins are recorded as Google, which cannot sign in by itself.
    engine::Preferences::Instance().SetInt("SignedInType", static_cast<int>(SignInType::Google));
    bool autoFailed = false;
    EXPECT_FALSE(Auth()->AutoSignIn(std::nullopt, nullptr, [&] { autoFailed = true; }));
    EXPECT_TRUE(autoFailed);
    EXPECT_EQ(succeeded, 0);
}

TEST_F(CloudTest, AnExpiringTokenIsRefreshedBeforeItIsSent) {
    StartCloud();
    const std::string uid = SignIn();
    std::string before;
    Auth()->WithIdToken(false, [&](bool, const std::string& token) { before = token; });
    ASSERT_FALSE(before.empty());
    // Most of an hour passes on the engine's real clock (frames are capped in length).
    eng().SetSimulatedFrameTime(0.25);
    eng().StepSeconds(57 * 60);
    eng().SetSimulatedFrameTime(1.0 / 60.0);
    server_.AdvanceClock(std::chrono::minutes(57));
    std::string after;
    Auth()->WithIdToken(false, [&](bool, const std::string& token) { after = token; });
    EXPECT_TRUE(after.empty()) << "waits for the refresh";
    ASSERT_TRUE(PumpUntil([&] { return !after.empty(); }));
    EXPECT_NE(after, before);
    EXPECT_EQ(Auth()->GetCurrentUserId(), uid);
}
