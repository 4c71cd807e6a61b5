// Every waiting step of the login ends: a back end that fails, answers garbage or never answers is
// tried a bounded number of times, and the player plays, online when the rest works and offline
// when it does not. What was played offline reaches the server at the next login.
#include "cloud/GlobalDataManager.h"
#include "cloud/GlobalTimeManager.h"
#include "cloud/RankingManager.h"
#include "flow/BestScoreRecord.h"
#include "flow/DeviceRecord.h"
#include "flow/GameFlowManager.h"
#include "integration/LoginFixture.h"
#include "services/GDPRManager.h"
#include "services/HouseConsentSettings.h"
#include "ui/ResultPopup.h"

namespace integration {

namespace {

// The escapes are the UTF-8 bytes of a long dash. The space after them matters: a hex digit there
// would be read as part of the last escape.
constexpr const char* kRetrying = "Can't reach the server \xE2\x80\x94 retrying in 2 s";

// One way for the login to go wrong: the faults put in, how the login has to end, and the traces
// it must leave in the log and on the title.
struct Road {
    const char* name;
    std::vector<FaultRule> faults;
    Outcome outcome;
    std::string line; // a log line (or its part) the road writes
    bool retried;     // a retry was counted down on the title
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Road's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Road& road, std::ostream* out) {
    *out << road.name;
}

} // namespace

class FailureRoad : public LoginTest, public testing::WithParamInterface<Road> {};

TEST_P(FailureRoad, EndsInPlay) {
    const Road& road = GetParam();
    // The rules go in before Boot, so even the first request of the login can meet them.
    for (const FaultRule& rule : road.faults)
        front_.Add(rule);
    Boot();
    // The checks below read the state of a finished login, so the test stops here if the title is
    // not reached.
    ASSERT_TRUE(PumpToTitle()) << "the login waits without end";

    EXPECT_EQ(outcome_, road.outcome);
    // A rule that matches no request would leave the login undisturbed and could let the case pass
    // for nothing; this shows that a fault struck.
    EXPECT_GT(front_.Faulted(), 0);
    EXPECT_TRUE(Logged(road.line)) << road.line;
    EXPECT_EQ(Shown(kRetrying), road.retried);
    // Compared both ways: the offline text has to appear on an offline road and has to be absent
    // on an online one.
    EXPECT_EQ(Shown(Korvel::UIManager_Login::TextOffline), road.outcome == Outcome::Offline);
    // An offline road may end with nobody signed in, so the user id is required only in the game.
    if (road.outcome == Outcome::InGame) {
        EXPECT_FALSE(Uid().empty());
    }
}

// Carries no count, so it keeps failing and the login ends offline. The same rule with a count of
// 1 in CloudStartFailsOnce lets the next try through, and the login ends in the game.
const FaultRule kCoreCheck{"GET", "shallow=true", "", Fault::ServerError};

// A cloud start, sign-in or new user record that keeps failing sends the player offline. A failing
// server time, version check or ranking costs only its own step, and the game is still online. A
// number at the end of a rule limits how often it strikes.
INSTANTIATE_TEST_SUITE_P(Login, FailureRoad,
                         testing::Values(Road{"ServerTimeNeverAnswers",
                                              {{"GET", "/time", "", Fault::Hang}},
                                              Outcome::InGame,
                                              "The server time: no answer within 8 s",
                                              true},
                                         Road{"CloudStartFails",
                                              {kCoreCheck},
                                              Outcome::Offline,
                                              "Playing offline: the cloud did not start",
                                              true},
                                         Road{"CloudStartFailsOnce",
                                              {{"GET", "shallow=true", "", Fault::ServerError, 1}},
                                              Outcome::InGame,
                                              "The cloud start failed (try 1 of 3)",
                                              true},
                                         Road{"CommonReadIsGarbage",
                                              {{"GET", "ns=Common", "shallow", Fault::Garbage}},
                                              Outcome::InGame,
                                              "The version check is skipped",
                                              true},
                                         Road{"SignInFailsTwice",
                                              {{"POST", "accounts:signUp", "", Fault::ServerError, 2}},
                                              Outcome::InGame,
                                              "The guest sign-in failed",
                                              true},
                                         Road{"SignInAlwaysFails",
                                              {{"POST", "accounts:signUp", "", Fault::ServerError}},
                                              Outcome::Offline,
                                              "Playing offline: nobody could be signed in",
                                              true},
                                         Road{"UserCheckNeverAnswersOnce",
                                              {{"GET", "/users/", "", Fault::Hang, 1}},
                                              Outcome::InGame,
                                              "The user check: no answer within 8 s",
                                              true},
                                         Road{"NewRecordWriteFails",
                                              {{"PATCH", "ns=TestUser", "", Fault::ServerError}},
                                              Outcome::Offline,
                                              "The new user's record failed",
                                              true},
                                         Road{"RankingIsGarbage",
                                              {{"GET", "/ranking", "", Fault::Garbage}},
                                              Outcome::InGame,
                                              "The ranking could not be loaded",
                                              true}),
                         [](const testing::TestParamInfo<Road>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique, so a Road's name must keep to that.
                             return std::string(info.param.name);
                         });

TEST_F(LoginTest, ConsentThatNeverSettlesOrAFormNobodyAnswersDoesNotHoldTheLogin) {
    // The consent service fails every update.
    Korvel::BootSettings failing;
    failing.onLoginScene = [] {
        Korvel::HouseConsentSettings settings;
        settings.updateError = "no consent service";
        Korvel::GlobalManagerTable::GDPRManager()->SetService(
            std::make_unique<Korvel::HouseConsentService>(settings));
    };
    Boot(failing);
    ASSERT_TRUE(PumpToTitle());
    // Three failed updates, one log line for each try, and then the login goes on without a
    // settled consent.
    EXPECT_EQ(Count("Consent Update Failed Cause : no consent service"), 3);
    EXPECT_TRUE(Logged("Consent is not settled"));
    EXPECT_TRUE(Shown("Consent is not settled \xE2\x80\x94 retrying in 2 s"));

    // A first start: the form is up and nobody answers it. It stays for the player in the game.
    Restart();
    // Drops any decision kept on the device, which makes the next start a first one.
    engine::Preferences::Instance().DeleteKey(Korvel::HouseConsentService::KeyConsentDecision);
    // Without this, lines from the first boot could satisfy the checks on the second.
    log_.Clear();
    Boot();
    ASSERT_TRUE(PumpToTitle());
    EXPECT_TRUE(Logged("Consent: the form stays up; the login goes on meanwhile"));
    // The title was reached while the consent is still open, which shows that the login did not
    // wait for an answer.
    EXPECT_FALSE(Korvel::GlobalManagerTable::GDPRManager()->IsEndGDPR());
}

TEST_F(LoginTest, ABestScoreAndADayBestPlayedOfflineReachTheServerAtTheNextLogin) {
    front_.Add({"", "", "", Fault::ServerError});
    Boot();
    ASSERT_TRUE(PumpToTitle());
    ASSERT_EQ(outcome_, Outcome::Offline);

    Korvel::Tumbra::GameFlowManager* flow = Korvel::Tumbra::ManagerTable::GameFlowManager();
    bool saved = false;
    flow->bestScoreRecord->SaveBestScore(
        42, [&] { saved = true; }, [](const std::string&) {});
    // Checked without pumping: offline the score is kept on the device, and the success callback
    // has run by the time the call returns.
    EXPECT_TRUE(saved);
    Korvel::Tumbra::DeviceRecord::KeepDayBest(42, Korvel::GlobalManagerTable::TimeManager()->NowTime());
    EXPECT_EQ(flow->bestScoreRecord->StoredBestScore(), 42);
    auto* result = dynamic_cast<Korvel::Tumbra::ResultPopup*>(
        Korvel::Tumbra::ManagerTable::PopupController()->GetPopUp(Key::Popup::Result));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->storedBestScore(), 42) << "the result popup knows the best kept on the device";
    EXPECT_TRUE(Korvel::Tumbra::DeviceRecord::IsBestScoreUnsent());

    // The faults go before the restart, so that the second login can reach the server; what the
    // device kept stays.
    front_.Clear();
    Restart();
    Boot();
    ASSERT_TRUE(PumpToTitle());
    ASSERT_EQ(outcome_, Outcome::InGame);
    // Read after the second login, the one that ended online and so has a signed-in user.
    const std::string uid = Uid();
    // The ranking entry may arrive after the title is up, so the test pumps until it can be read.
    ASSERT_TRUE(PumpUntil([&] { return !Read("/ranking/" + uid + ".json", "TestRanking").is_null(); }, 30));

    EXPECT_EQ(Read("/users/" + uid + "/state/bestScore.json", "TestUser"), 42);
    // The entry is a text that begins with the score; the comma in the pattern keeps a score such
    // as 420 from matching.
    EXPECT_EQ(Read("/ranking/" + uid + ".json", "TestRanking").get<std::string>().rfind("42,", 0), 0u);
    EXPECT_FALSE(Korvel::Tumbra::DeviceRecord::IsBestScoreUnsent());
    // The manager is fetched again, because the flow pointer above belongs to the start before
    // Restart.
    EXPECT_EQ(Korvel::Tumbra::ManagerTable::GameFlowManager()->BestPlayerScore(), 42);
}

TEST_F(LoginTest, ABestScoreWhoseWriteFailsOrHangsIsKeptOnTheDeviceForTheNextLogin) {
    Boot();
    ASSERT_TRUE(PumpToTitle());
    ASSERT_EQ(outcome_, Outcome::InGame);
    Korvel::Tumbra::BestScoreRecord* record =
        Korvel::Tumbra::ManagerTable::GameFlowManager()->bestScoreRecord;
    const std::string uid = Uid();

    struct Case {
        Fault fault;
        int32_t score;
    };
    for (const Case& c : {Case{Fault::ServerError, 30}, Case{Fault::Hang, 40}}) {
        // Removes the rule of the case before, so that each case meets its own fault alone.
        front_.Clear();
        front_.Add({"PATCH", "ns=TestUser", "", c.fault});
        bool saved = false;
        record->SaveBestScore(
            c.score, [&] { saved = true; }, [](const std::string&) {});
        // The save must end by itself even when the write hangs, and with success, as the device
        // holds the score. Waiting here also keeps saved alive until the callback has used it.
        ASSERT_TRUE(PumpUntil([&] { return saved; }));
        EXPECT_TRUE(Korvel::Tumbra::DeviceRecord::IsBestScoreUnsent());
        EXPECT_EQ(record->StoredBestScore(), c.score);
    }
    // Neither write got through, so the server still holds the 0 of a new user.
    EXPECT_EQ(Read("/users/" + uid + "/state/bestScore.json", "TestUser"), 0);

    front_.Clear();
    Restart();
    Boot();
    ASSERT_TRUE(PumpToTitle());
    // The device keeps one best score and no queue: 40 replaced 30, and only 40 is sent. The uid
    // from before the restart still fits, as the same user signs in again.
    EXPECT_EQ(Read("/users/" + uid + "/state/bestScore.json", "TestUser"), 40);
    EXPECT_FALSE(Korvel::Tumbra::DeviceRecord::IsBestScoreUnsent());
}

} // namespace integration
