// The user's shard, record and pending batch against a real server.
#include "CloudFixture.h"
#include "engine/log/Log.h"
#include "flow/DeviceRecord.h"
#include "flow/UserBestScoreRecord.h"

using namespace cloudtest;
using Korvel::GlobalFirebaseManager;

// The first digit decides wherever it stands, so "abc7d2" goes to User7 and not User2. An id
// without digits goes to User0, and the test switch overrides both.
TEST(UserShard, TheFirstDigitOfTheIdPicksTheShardUnlessTheTestSwitchIsOn) {
    struct Case {
        const char* uid;
        bool test;
        const char* key;
    };
    for (const Case& c :
         {Case{"abc7d2", false, "User7"}, Case{"abcdef", false, "User0"}, Case{"9", false, "User9"},
          Case{"abc7d2", true, "TestUser"}, Case{"abcdef", true, "TestUser"}})
        EXPECT_EQ(GlobalFirebaseManager::UserDbKeyFor(c.uid, c.test), c.key) << c.uid << " test " << c.test;
}

TEST_F(CloudTest, ANewUsersRecordIsOneEntryAndAStoredOneLoads) {
    StartCloud();
    const std::string uid = SignIn();
    ASSERT_FALSE(uid.empty());
    auto& user = Korvel::GlobalManagerTable::DataManager()->GetUserData();

    // Starts as true, so the false expected below can only come from the snapshot.
    bool exists = true;
    bool checked = false;
    Cloud()->CheckExistUser(
        uid, [&](const Korvel::DataSnapshot& s) { exists = s.Exists; }, [&] { checked = true; }, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return checked; }));
    EXPECT_FALSE(exists);
    // The check for the user also chose the shard; the steps that follow rely on that choice.
    EXPECT_EQ(Cloud()->TargetUserDbKey(), "TestUser");

    // Looks into the batch at the moment of saving. A new user is one entry that holds the whole
    // state node, so the record cannot end up half made.
    Cloud()->OnSaveDataAtOnce.push_back([&] {
        ASSERT_EQ(Cloud()->PendingBatch().size(), 1u);
        EXPECT_EQ(Cloud()->PendingBatch().begin()->first, "users/" + uid + "/state/");
        EXPECT_EQ(Cloud()->PendingBatch().begin()->second, nlohmann::json({{"bestScore", 0}}));
    });
    engine::LogCapture log;
    bool made = false;
    user.NewUser(uid, [&] { made = true; });
    ASSERT_TRUE(PumpUntil([&] { return made; }));
    EXPECT_TRUE(log.Contains("Complete make new user."));
    // The whole shard is compared, which also shows that nothing was written beside the user's
    // state.
    EXPECT_EQ(Read("/users.json", "TestUser"), nlohmann::json({{uid, {{"state", {{"bestScore", 0}}}}}}));

    // All rows load into the same user, so the zeros after the 12 show that a load resets what the
    // one before left behind. An unknown field does no harm, a missing state or score reads as 0,
    // and a score stored as text is not converted.
    for (const auto& [stored, best] :
         std::vector<std::pair<nlohmann::json, int>>{{{{"state", {{"bestScore", 12}}}, {"extra", 1}}, 12},
                                                     {{{"state", nlohmann::json::object()}}, 0},
                                                     {nlohmann::json::object(), 0},
                                                     {{{"state", {{"bestScore", "12"}}}}, 0}}) {
        user.LoadUser(stored);
        EXPECT_EQ(user.State().BestScore(), best) << stored;
    }
}

TEST_F(CloudTest, ThePendingBatchWritesOnceAndLateEntriesWaitForTheNextWrite) {
    StartCloud();
    const std::string uid = SignIn();
    // The shard and then the record, even an empty one, have to be set first: they give the values
    // the paths they are written to.
    Cloud()->ChangeTargetUserDBKey(uid);
    auto& user = Korvel::GlobalManagerTable::DataManager()->GetUserData();
    user.LoadUser(nlohmann::json::object());
    auto& best = user.State().bestScore;
    EXPECT_EQ(best.Path(), "users/" + uid + "/state/bestScore/");

    // Two changes of one value, one write carrying the second; both callers hear it once.
    std::vector<int> heard;
    // With false the change only joins the batch; nothing is sent until SaveDataAtOnce.
    best.UpdateServerData(
        5, [&] { heard.push_back(1); }, false);
    // The batch holds one entry for each path, so 9 replaces 5, but the callback of the first
    // change is kept and runs too.
    best.UpdateServerData(
        9, [&] { heard.push_back(2); }, false);
    EXPECT_EQ(best.Value(), 0) << "the local value follows the write";
    Cloud()->SaveDataAtOnce();
    EXPECT_TRUE(Cloud()->IsSaving());

    // Added while the write is in flight: not carried, so not reported as saved by it.
    bool lateHeard = false;
    // Goes to the same path as the write in flight, yet has to stay in the batch with its
    // callback. Otherwise the finished write would report 11 as saved when the database holds 9.
    user.State().UpdateBestScore(
        11, [&] { lateHeard = true; }, false);
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
    EXPECT_EQ(best.Value(), 9);
    EXPECT_FALSE(lateHeard);
    EXPECT_EQ(Read("/users/" + uid + "/state/bestScore.json", "TestUser"), 9);
    // What is left is the late 11. UpdateAllUserData sends it along, so the callback from
    // UpdateBestScore is heard as well.
    ASSERT_EQ(Cloud()->PendingBatch().size(), 1u);

    bool allSaved = false;
    user.UpdateAllUserData([&] { allSaved = true; }, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return allSaved && lateHeard; }));
    EXPECT_EQ(best.Value(), 11);

    // Nothing pending: "NULL DATA" and success before returning.
    engine::LogCapture log;
    bool empty = false;
    user.UpdateAllUserData([&] { empty = true; }, nullptr);
    // With an empty batch no answer has to be waited for, so no frame is pumped here.
    EXPECT_TRUE(empty);
    EXPECT_TRUE(log.Contains("NULL DATA"));

    // A refused write runs the failure callbacks only, and its entries are dropped.
    bool ok = false, refused = false;
    best.UpdateServerData(
        -1, [&] { ok = true; }, false);
    // Adds no data, only a failure callback for the same batch. UpdateServerData was given none,
    // and the test needs something to wait for.
    Cloud()->UpdateSaveData({}, nullptr, [&] { refused = true; });
    Cloud()->SaveDataAtOnce();
    ASSERT_TRUE(PumpUntil([&] { return refused; }));
    EXPECT_FALSE(ok);
    // The local value changes only after a write that succeeded, so it still matches the database.
    EXPECT_EQ(best.Value(), 11);
    EXPECT_TRUE(Cloud()->PendingBatch().empty());
}

TEST_F(CloudTest, WithoutASignedInUserTheRecordIsNotAskedFor) {
    StartCloud();
    bool failed = false;
    Cloud()->CheckExistUser("abc", nullptr, nullptr, [&] { failed = true; });
    // The failure is reported inside the call, with no frame pumped, and the other two callbacks
    // may be null.
    EXPECT_TRUE(failed);
}

// The tutorial switch is stored inverted: setting it to true writes 0 under "showTutorial". The
// haptic switch is stored as given. Reading with -1 as the default tells a stored 0 from a missing
// key.
TEST_F(CloudTest, TheDeviceSwitchesDefaultToTutorialPendingAndVibrationOn) {
    Korvel::GlobalDataManager data;
    EXPECT_FALSE(data.IsShowTutorial());
    EXPECT_EQ(data.ActivateHaptic(), 0);
    data.SetIsShowTutorial(true);
    data.SetActivateHaptic(1);
    EXPECT_EQ(engine::Preferences::Instance().GetInt("showTutorial", -1), 0);
    EXPECT_EQ(engine::Preferences::Instance().GetInt("activateHaptic", -1), 1);
    EXPECT_TRUE(data.IsShowTutorial());
}

// The best score goes to the user record only once the record's paths are known: chosen shard
// alone (a read that failed) would send it to no path at all.
TEST_F(CloudTest, ABestScoreWaitsOnTheDeviceUntilTheUserRecordWasLoadedOrMade) {
    StartCloud();
    const std::string uid = SignIn();
    ASSERT_FALSE(uid.empty());
    // Returns whether the answer came before SaveBestScore returned. True means the score was kept
    // on the device; false means the answer depends on a write to the database.
    auto save = [&](int32_t score) {
        // Each save uses a new component, so what carries over between saves lies in the device
        // record and the user data, not in the component.
        auto& record = engine::GameObject::Create("Best").AddComponent<Korvel::Tumbra::UserBestScoreRecord>();
        bool answered = false;
        record.SaveBestScore(
            score, [&] { answered = true; }, [](const std::string&) {});
        return answered;
    };
    auto& user = Korvel::GlobalManagerTable::DataManager()->GetUserData();
    const std::string best = "/users/" + uid + "/state/bestScore.json";

    // The user check chose the shard and its read failed.
    Cloud()->ChangeTargetUserDBKey(uid);
    engine::LogCapture log;
    EXPECT_TRUE(save(5)) << "kept on the device at once";
    EXPECT_TRUE(log.Contains("Best score 5 kept on the device until the next login"));
    EXPECT_FALSE(Cloud()->IsSaving());
    EXPECT_TRUE(Cloud()->PendingBatch().empty());
    EXPECT_TRUE(Korvel::Tumbra::DeviceRecord::IsBestScoreUnsent());

    // A first start made the record: the next best goes to it.
    bool made = false;
    user.NewUser(uid, [&] { made = true; });
    ASSERT_TRUE(PumpUntil([&] { return made; }));
    EXPECT_FALSE(save(8)) << "answered by the write";
    // The mark on the device is cleared only when the write has succeeded, so the 8 can be read
    // from the database right after.
    ASSERT_TRUE(PumpUntil([&] { return !Korvel::Tumbra::DeviceRecord::IsBestScoreUnsent(); }));
    EXPECT_EQ(Read(best, "TestUser"), 8);

    // A returning player: the same once the record is loaded, not before.
    Restart();
    StartCloud();
    // The same id comes back after the restart, so the record made above is the one this player
    // returns to.
    ASSERT_EQ(SignIn(), uid);
    Cloud()->ChangeTargetUserDBKey(uid);
    // The shard is known again but the record is not loaded yet, so the 9 stays on the device as
    // the 5 did.
    EXPECT_TRUE(save(9));
    // The user data is fetched anew, since the reference taken above dates from before the
    // restart.
    Korvel::GlobalManagerTable::DataManager()->GetUserData().LoadUser(
        Read("/users/" + uid + ".json", "TestUser"));
    EXPECT_FALSE(save(10));
    ASSERT_TRUE(PumpUntil([&] { return Read(best, "TestUser") == 10; }));
}
