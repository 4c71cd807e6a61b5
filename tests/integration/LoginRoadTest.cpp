// The start-up road on a healthy back end: a first start, a returning player, an app too old to play,
// and the version rule.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "cloud/GlobalDataManager.h"
#include "flow/GameFlowManager.h"
#include "integration/LoginFixture.h"
#include "ui/StorePopup.h"

namespace integration {

TEST_F(LoginTest, AFirstStartSignsInANewGuestAndWritesItsRecordBeforeTheRankingLoads) {
    Boot();
    ASSERT_TRUE(PumpToTitle());

    EXPECT_EQ(outcome_, Outcome::InGame);
    const std::string uid = Uid();
    ASSERT_FALSE(uid.empty());
    EXPECT_EQ(Read("/users/" + uid + ".json", "TestUser"), nlohmann::json({{"state", {{"bestScore", 0}}}}));
    // No sign-in kind is stored yet, so the check fails once before the first guest sign-in.
    ASSERT_GE(LineAt("CheckFailed"), 0);
    // LineAt gives -1 for a line that never appeared, which would pass as "earlier"; the assertion
    // before this rules that out.
    EXPECT_LT(LineAt("CheckFailed"), LineAt("SuccessSigin"));
    EXPECT_LT(LineAt("Complete make new user."), LineAt("LoadDAtaBase"));
    // The start-up events go once the cloud is up and before the sign-in.
    EXPECT_LT(LineAt("CompleteFirebaseInit"), LineAt("SuccessSigin"));
    EXPECT_EQ(Count("CompleteFirebaseInit"), 1);
    EXPECT_TRUE(Shown(Korvel::UIManager_Login::TextInitializing));
    EXPECT_TRUE(Shown(Korvel::UIManager_Login::TextLogin));
    // The managers the boot scene made are the ones the game scene reaches.
    auto* cloud = Korvel::GlobalManagerTable::FirebaseManager();
    EXPECT_EQ(cloud, engine::SceneManager::Instance().FindObjectOfType<Korvel::GlobalFirebaseManager>(true));
    EXPECT_EQ(engine::SceneManager::Instance().FindObjectsOfType<Korvel::GlobalFirebaseManager>(true).size(),
              1u);
    EXPECT_EQ(cloud->gameObject().scene(), &engine::SceneManager::Instance().PersistentScene());
}

TEST_F(LoginTest, AReturningPlayerKeepsItsIdLoadsItsBestScoreAndFlushesNothing) {
    Write("/.json", "Common", {{"aosVer", "0.0.1"}});
    Boot();
    ASSERT_TRUE(PumpToTitle());
    const std::string uid = Uid();
    // Written straight to the server after the first login, so the device has never seen 17 and
    // can only get it by loading the record.
    Write("/users/" + uid + "/state/bestScore.json", "TestUser", 17);

    // The restart opens the same preferences file without emptying it, so the stored guest
    // survives. The log capture is not reset with the world, and the first start's lines would
    // otherwise answer the checks below.
    Restart();
    log_.Clear();
    // Taken after the restart, since the new world is the one whose clock is measured. This is the
    // engine's time, not wall time, so a slow machine does not use up the limit.
    const double booted = engine::Time::unscaledTime();
    Boot();
    ASSERT_TRUE(PumpToTitle());
    // No wait beyond what the look needs: the cover's fade, the answers, the curtain's logo settling.
    EXPECT_LT(engine::Time::unscaledTime() - booted, 1.2);
    // The line tells each step while it runs, in the road's order.
    const std::vector<std::string> steps = {Korvel::UIManager_Login::TextInitializing,
                                            Korvel::UIManager_Login::TextLogin,
                                            Korvel::UIManager_Login::TextLoadingScene};
    // texts_ gets an entry whenever the shown text changes. Other texts are dropped here, and
    // comparing the rest as a whole checks the order and also that no step is missing or shown
    // again.
    std::vector<std::string> shown;
    std::copy_if(texts_.begin(), texts_.end(), std::back_inserter(shown), [&](const std::string& t) {
        return std::find(steps.begin(), steps.end(), t) != steps.end();
    });
    EXPECT_EQ(shown, steps);

    EXPECT_EQ(Uid(), uid);
    EXPECT_EQ(Korvel::GlobalManagerTable::DataManager()->GetUserData().State().BestScore(), 17);
    EXPECT_EQ(Korvel::Tumbra::ManagerTable::GameFlowManager()->BestPlayerScore(), 17);
    // Makes sure the line exists before its place is compared, as -1 would count as earlier than
    // anything.
    ASSERT_GE(LineAt("NULL DATA"), 0);
    EXPECT_LT(LineAt("NULL DATA"), LineAt("LoadDAtaBase"));
    EXPECT_EQ(LineAt("CheckFailed"), -1) << "a stored guest is signed in again without a failed check";
    EXPECT_TRUE(Shown(Korvel::UIManager_Login::TextLoadingScene));
    EXPECT_EQ(outcome_, Outcome::InGame);
}

TEST_F(LoginTest, AnAppOlderThanThePublishedMinimumOpensTheStorePopupAndSignsNobodyIn) {
    Write("/.json", "Common", {{"aosVer", "999.0"}});
    Boot();
    Korvel::UIManager_Login* login = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        login = engine::SceneManager::Instance().FindObjectOfType<Korvel::UIManager_Login>();
        return login && login->GetOutcome() == Outcome::UpdateRequired;
    }));
    // The outcome alone does not show that the login has stopped. Thirty more simulated seconds
    // give a sign-in or a scene change time to happen, so the absences checked below mean
    // something.
    PumpSeconds(30);

    EXPECT_TRUE(login->storePopup->IsOpen());
    EXPECT_GE(LineAt("Required update!"), 0);
    EXPECT_EQ(LineAt("SuccessSigin"), -1);
    EXPECT_EQ(Uid(), "");
    EXPECT_EQ(engine::SceneManager::Instance().GetSceneByName(Key::Scene::InGame), nullptr);
}

TEST_F(LoginTest, APublishedVersionThatIsNotRequiredOrNotReadableLetsTheLoginGoOn) {
    struct Case {
        nlohmann::json common;
        std::vector<std::string> lines;
    };
    const std::string app = engine::Application::Version();
    // One version that can be read but asks for no update, one that is not made of numbers, and
    // one record without the field. Each must leave its own log line and still reach the title.
    const Case cases[] = {
        {{{"aosVer", "0.0.1"}}, {"Completed setting - app ver", "now ver = " + app + ", update ver = 0.0.1"}},
        {{{"aosVer", "1.x"}}, {"aosVer \"1.x\" is not a version of whole numbers: no update is required"}},
        {{{"other", 1}}, {"\"Common\" has no aosVer text: no update is required"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.common.dump());
        Restart();
        // Every case looks for the same sign-in line, so one left by the case before would satisfy
        // the check.
        log_.Clear();
        Write("/.json", "Common", c.common);
        Boot();
        ASSERT_TRUE(PumpToTitle());
        for (const std::string& line : c.lines)
            EXPECT_GE(LineAt(line), 0) << line;
        EXPECT_GE(LineAt("SuccessSigin"), 0);
    }
}

TEST(VersionRule, TheFirstUnequalPartDecidesAndAMissingPartIsZero) {
    struct Case {
        const char* app;
        const char* published;
        std::optional<bool> required;
    };
    // For 1.2.3 against 1.3 the first parts tie and 2 < 3 requires the update; the last 3 no
    // longer matters. 1.10 is newer than 1.9 because parts compare as numbers, not as text. 1.2
    // equals 1.2.0, as the missing part counts as 0. A published text that cannot be read gives no
    // verdict, even for 2.x, whose first part alone would have decided; 99999999999 is too large
    // for 32 bits.
    const Case cases[] = {
        {"1.2.3", "1.3", true},       {"1.2", "1.2.0", false},
        {"1.10", "1.9", false},       {"2.0", "1.9.9", false},
        {"1.0.12", "1.0.12", false},  {"1.0", "1.0.1", true},
        {"1.0", "1.x", std::nullopt}, {"1.0", "2.x", std::nullopt},
        {"1.0", "", std::nullopt},    {"1.0", "99999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Korvel::UIManager_Login::IsRequiredAppUpdate(c.app, c.published), c.required)
            << c.app << " vs " << c.published;
}

} // namespace integration
