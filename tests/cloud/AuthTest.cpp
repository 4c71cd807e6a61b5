// Sign-in: the kept guest, the stored sign-in kind, the progress guard.
#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "CloudFixture.h"
#include "engine/log/Log.h"
#include "engine/net/LoopbackServer.h"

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

// Only an answer that the kept sign-in can never work again makes a new guest; a busy or failing
// sign-in service keeps the player, whose record and ranking entry stay theirs.
TEST_F(CloudTest, AKeptGuestIsForgottenOnlyWhenTheServiceRefusesItsSession) {
    StartCloud();
    std::string uid = SignIn();
    ASSERT_FALSE(uid.empty());

    struct Refresh {
        int status;
        std::string body;
    };
    std::mutex lock;
    Refresh answer;
    engine::test::LoopbackServer tokens;
    tokens.Routes().Post("/token", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard hold(lock);
        res.status = answer.status;
        res.set_content(answer.body, "application/json");
    });
    tokens.Start();
    auto refusal = [](int status, const std::string& message) {
        return nlohmann::json{{"error", {{"code", status}, {"message", message}}}}.dump();
    };
    const struct {
        Refresh refresh;
        bool forgotten;
    } cases[] = {
        {{429, refusal(429, "TOO_MANY_ATTEMPTS_TRY_LATER")}, false},
        {{500, refusal(500, "INTERNAL")}, false},
        {{503, "<html>down for maintenance</html>"}, false},
        {{400, "<html>bad gateway</html>"}, false},
        {{403, refusal(403, "PERMISSION_DENIED")}, false},
        {{400, refusal(400, "INVALID_REFRESH_TOKEN")}, true},
        {{400, refusal(400, "TOKEN_EXPIRED")}, true},
        {{400, refusal(400, "USER_NOT_FOUND")}, true},
        {{400, refusal(400, "USER_DISABLED : The user account has been disabled by an administrator.")},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.refresh.status) + " " + c.refresh.body);
        {
            std::lock_guard hold(lock);
            answer = c.refresh;
        }
        Restart();
        Korvel::DeploySettings settings = SettingsFor(server_.Get().BaseUrl());
        settings.Set("tokenUrl", tokens.Url(""));
        StartCloud(settings);
        ASSERT_EQ(Auth()->GetCurrentUserId(), uid);
        // A read before the sign-in: a session the service ended is dropped and the read goes
        // unsigned; one it could not refresh just now fails, to be tried again.
        bool read = false, failed = false;
        DB()->LoadData(
            "Common", "", nullptr, [&] { read = true; }, [&] { failed = true; });
        ASSERT_TRUE(PumpUntil([&] { return read || failed; }));
        EXPECT_EQ(read, c.forgotten);
        EXPECT_EQ(Auth()->HasCurrentUser(), !c.forgotten);
        const std::string signedIn = SignIn();
        const common::Result<Korvel::AuthUser> kept =
            Korvel::AuthSession::Load(Korvel::AuthSession::DefaultFile());
        ASSERT_TRUE(kept);
        if (c.forgotten) {
            EXPECT_FALSE(signedIn.empty());
            EXPECT_NE(signedIn, uid) << "a new guest";
            EXPECT_EQ(kept->uid, signedIn);
            uid = signedIn;
        } else {
            EXPECT_EQ(kept->uid, uid) << "kept for the next try";
        }
    }

    // The service is back: the kept guest signs in as the same user.
    Restart();
    StartCloud();
    EXPECT_EQ(SignIn(), uid);
}

// A damaged stored sign-in is one warning and never stops the start; where it still names the user
// and the token, the player stays who they were.
TEST_F(CloudTest, ADamagedStoredSignInIsOneWarningAndKeepsTheUserWhereItCan) {
    StartCloud();
    const std::string uid = SignIn();
    ASSERT_FALSE(uid.empty());
    const std::filesystem::path file = Korvel::AuthSession::DefaultFile();
    const nlohmann::json good = nlohmann::json::parse(std::ifstream(file));
    ASSERT_EQ(good.value("uid", ""), uid);
    const std::string token = good.value("refreshToken", "");
    auto with = [&](const char* key, nlohmann::json value) {
        nlohmann::json damaged = good;
        damaged[key] = std::move(value);
        return damaged.dump();
    };
    const std::string members = "\"refreshToken\":\"" + token + "\",\"uid\":\"" + uid + "\"";

    const struct {
        const char* name;
        std::string text; // empty: a folder in the file's place
        bool keepsUser;
    } cases[] = {
        {"a switch that is text", with("isAnonymous", "yes"), true},
        {"an e-mail that is a number", with("email", 7), true},
        {"cut short after the user", "{" + members + ",\"isAnon", true},
        {"scribbled on after the user", "{" + members + "}\x01\x02garbage", true},
        {"a user that is a number", with("uid", 5), false},
        {"no token", "{\"uid\":\"" + uid + "\"}", false},
        {"not an object", "[1, 2]", false},
        {"not JSON", "\x89PNG", false},
        {"a folder", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file);
        if (c.text.empty())
            std::filesystem::create_directories(file / "inside");
        else
            std::ofstream(file) << c.text;
        Restart();
        engine::LogCapture log;
        StartCloud();
        long warnings = 0;
        for (const engine::LogLine& line : log.Lines())
            warnings +=
                line.level != engine::LogLevel::Info && line.text.find(file.string()) != std::string::npos;
        EXPECT_EQ(warnings, 1) << "one line names the file";
        EXPECT_EQ(Auth()->GetCurrentUserId().value_or(""), c.keepsUser ? uid : "");
        const std::string signedIn = SignIn();
        EXPECT_FALSE(signedIn.empty());
        EXPECT_EQ(signedIn == uid, c.keepsUser);
        // The sign-in is kept again for the next start.
        const common::Result<Korvel::AuthUser> kept = Korvel::AuthSession::Load(file);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->uid, signedIn);
    }
}
