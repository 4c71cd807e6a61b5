// The map manager on the shipped course: the first map, the next ground chosen by the item in effect,
// coins and items only from round 3 and after the tutorial, the retirement of rows and grounds, the
// jump-pad flight's hide, item effects and the reset.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "core/GameConfigData.h"
#include "course/CoinController.h"
#include "course/CourseBuilder.h"
#include "course/MapManager.h"
#include "engine/log/Log.h"
#include "tests/course/CourseFixture.h"
#include "util/FieldJson.h"

namespace course_test {
namespace {

// Drives a map manager on a freshly built course, by bus events or direct calls, and reads the
// outcome from the grounds, stages, coin sets and items. A ShowNextGround event carries the
// direction being run and lays out the ground one step further round the ring, so a post of Right
// is checked on Up. The round count and the item in effect are set straight on the run, and the
// chances come from a configuration the fixture swaps in. A test that wants a fresh draw must hide
// the ground first, because one already out is left alone.
class MapManagerTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        BuildShippedCourse(course);
        // A fatal assertion inside BuildShippedCourse ends only that helper, so without this check
        // the setup would go on to use a course that was not built.
        if (HasFatalFailure()) return;
        map = course.mapManager;
        Frames(1);
    }
    // Grounds are looked up by direction of travel, while coins are filed by GroundType, and the
    // two do not share names: the ground at DirectionType::Up has GroundType::Right. Use the
    // ground's own groundType when going from one to the other.
    Ground& G(DirectionType d) { return *map->GetGround(d); }
    // A coin set counts as out when its own object is switched on; sets filed under other ground
    // types are passed over.
    bool AnyCoinsOut(GroundType type) {
        for (auto& entry : course.coinController->coinSpawnArray)
            if (entry.groundType == type)
                for (auto& set : entry.coinTypeDataArray)
                    if (set.coinObj->activeSelf()) return true;
        return false;
    }
    std::vector<CoinType> CoinSetsOut(GroundType type) {
        std::vector<CoinType> out;
        for (auto& entry : course.coinController->coinSpawnArray)
            if (entry.groundType == type)
                for (auto& set : entry.coinTypeDataArray)
                    if (set.coinObj->activeSelf()) out.push_back(set.coinType);
        return out;
    }
    // The ground back to hidden, its stage's hide finished.
    void HideNow(Ground& g) {
        // A duration of 0 without animation hides the ground at once. The coins belong to the coin
        // controller and the item has its own hide, so the lines below put each away separately;
        // the two frames then let the hides finish before the next show.
        g.Hide(map->hideCellPosX, map->hideCellPosY, 0, false);
        course.coinController->HideCoin(g.groundType);
        if (g.item && g.item->IsSpawn()) g.HideItem();
        Frames(2);
    }
    // A configuration of the shipped one with some chances changed.
    void UseConfig(const nlohmann::json& changes) {
        // The changes are read over a newly made GameConfigData, so nothing carries over from an
        // earlier call. The map is handed only the address, which is why the fixture keeps
        // ownership for as long as the test runs.
        config = std::make_unique<GameConfigData>();
        Korvel::FieldReader reader;
        nlohmann::json j = nlohmann::json::object();
        j.update(changes);
        reader.Read(j, "", *config);
        map->gameConfigData = config.get();
    }
    // A cell is in place when it is switched on and its local x and y offsets add up to no more
    // than 0.001. Adding both axes spares the caller from knowing which way the ground's cells
    // slide: a cell still 3 units out fails on either one.
    static bool AllRowsInPlace(const GroundStage& stage) {
        for (auto& row : stage.GroundDepthList()) {
            if (!row->gameObject().activeSelf()) return false;
            for (auto& cell : row->CellList())
                if (!cell->gameObject().activeSelf() ||
                    std::abs(cell->transform().localPosition().x) +
                            std::abs(cell->transform().localPosition().y) >
                        1e-3f)
                    return false;
        }
        return true;
    }

    BuiltCourse course;
    MapManager* map = nullptr;
    std::unique_ptr<GameConfigData> config;
};

TEST_F(MapManagerTest, FirstMapShowsOnlyTheRightGroundAtOnce) {
    map->ShowFirstMap();
    Ground& first = G(DirectionType::Right);
    ASSERT_TRUE(first.IsShowGroundStage());
    EXPECT_EQ(first.SelectedGroundStage()->GetMapType(), MapType::FirstMap);
    EXPECT_TRUE(AllRowsInPlace(*first.SelectedGroundStage()));
    for (DirectionType d : {DirectionType::Up, DirectionType::Left, DirectionType::Down})
        EXPECT_FALSE(G(d).IsShowGroundStage());
    // The first map comes without coins, so the runner's opening stretch is bare.
    EXPECT_FALSE(AnyCoinsOut(first.groundType));
}

TEST_F(MapManagerTest, NextGroundFollowsTheRingAndIsChosenByTheItemInEffect) {
    struct Case {
        ItemType item;
        std::vector<MapType> allowed; // empty: any stage
        bool bridgesOut;
    };
    const Case cases[] = {
        {ItemType::Gigantism, MapManager::GigantismMapTypes(), false},
        {ItemType::Bridge, MapManager::BridgeMapTypes(), true},
        {ItemType::FeverTime, {}, false},
        {ItemType::None, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.item));
        run->item = c.item;
        // Collected afresh for each item, so the variety asked for at the end is reached under
        // that item alone.
        std::set<MapType> seen;
        // The stage is drawn anew on each pass, so one allowed stage could be luck; forty draws
        // make a stage outside the allowed list likely to turn up.
        for (int i = 0; i < 40; ++i) {
            // Passing the bottom ground's trigger lays out the right side.
            bus->PostNotification(EventType::ShowNextGround, nullptr, DirectionType::Right);
            Ground& next = G(DirectionType::Up);
            ASSERT_TRUE(next.IsShowGroundStage());
            GroundStage* stage = next.SelectedGroundStage();
            seen.insert(stage->GetMapType());
            if (!c.allowed.empty()) {
                EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), stage->GetMapType()),
                          c.allowed.end());
            }
            Seconds(0.1);
            if (c.bridgesOut) {
                for (auto& bridge : stage->bridgeList)
                    EXPECT_TRUE(bridge->gameObject().activeSelf());
            }
            // Dead zones and bridges are opposites: with the Bridge item in effect the gaps must
            // not kill, and with another item or none they must.
            for (auto& zone : stage->deadZoneList)
                EXPECT_EQ(zone->gameObject().activeSelf(), !c.bridgesOut);
            // Without this the next post would find the ground already out and keep its stage, and
            // all forty passes would look at a single draw.
            HideNow(next);
        }
        if (c.allowed.empty()) {
            EXPECT_GT(seen.size(), 5u) << "every stage may come";
        }
    }
}

TEST_F(MapManagerTest, ANextGroundAlreadyOutIsLeftAsItIs) {
    bus->PostNotification(EventType::ShowNextGround, nullptr, DirectionType::Right);
    GroundStage* first = G(DirectionType::Up).SelectedGroundStage();
    // Capturing starts after the first show, so the message can only come from the second post.
    engine::LogCapture log;
    bus->PostNotification(EventType::ShowNextGround, nullptr, DirectionType::Right);
    EXPECT_EQ(G(DirectionType::Up).SelectedGroundStage(), first);
    EXPECT_TRUE(log.Contains("Already ground stage show :GroundRight", engine::LogLevel::Info));
}

TEST_F(MapManagerTest, BeforeTheTutorialOnlyTheTutorialStageAndNoCoinsOrItems) {
    // High chances and a late round would otherwise let coins and items out, which leaves the
    // unfinished tutorial as the only thing holding them back.
    UseConfig({{"coinSpawnPercent", 99}, {"itemSpawnPercent", 99}});
    SetTutorialDone(false);
    run->rounds = 10;
    for (int i = 0; i < 10; ++i) {
        bus->PostNotification(EventType::ShowNextGround, nullptr, DirectionType::Right);
        Ground& next = G(DirectionType::Up);
        EXPECT_EQ(next.SelectedGroundStage()->GetMapType(), MapType::Tutorial);
        EXPECT_FALSE(AnyCoinsOut(next.groundType));
        EXPECT_FALSE(next.item->IsSpawn());
        HideNow(next);
    }
}

TEST_F(MapManagerTest, CoinsAndItemsOnlyFromRoundThree) {
    UseConfig({{"coinSpawnPercent", 99}, {"itemSpawnPercent", 99}});
    // Rounds 0 to 2 lie below the threshold and 3 is the first on it, so the loop covers both
    // sides of the boundary.
    for (int rounds = 0; rounds <= 3; ++rounds) {
        SCOPED_TRACE(rounds);
        run->rounds = rounds;
        // A flag left set would block the item by itself and hide the effect of the round count.
        map->isSpawnItem = false;
        bus->PostNotification(EventType::ShowNextGround, nullptr, DirectionType::Right);
        Ground& next = G(DirectionType::Up);
        EXPECT_EQ(AnyCoinsOut(next.groundType), rounds >= 3);
        EXPECT_EQ(next.item->IsSpawn(), rounds >= 3);
        EXPECT_EQ(map->isSpawnItem, rounds >= 3);
        HideNow(next);
    }
    // While an item is out, no second one is placed; hiding its ground clears the flag.
    map->isSpawnItem = true;
    // The loop left the round count at 3, where an item would be allowed, so only the flag can be
    // keeping it away here.
    bus->PostNotification(EventType::ShowNextGround, nullptr, DirectionType::Right);
    EXPECT_FALSE(G(DirectionType::Up).item->IsSpawn());
    HideNow(G(DirectionType::Up));
}

TEST_F(MapManagerTest, FeverTimeShowsTheFeverSetAndNoItem) {
    UseConfig({{"coinSpawnPercent", 99}, {"itemSpawnPercent", 99}});
    run->rounds = 5;
    run->item = ItemType::FeverTime;
    bus->PostNotification(EventType::ShowNextGround, nullptr, DirectionType::Right);
    // Comparing the whole list proves that the fever set is out and that no ordinary set came with
    // it.
    EXPECT_EQ(CoinSetsOut(GroundType::Right), std::vector<CoinType>{CoinType::Fever});
    EXPECT_FALSE(G(DirectionType::Up).item->IsSpawn());
}

TEST_F(MapManagerTest, RunnersOnANewRowRetireRowsAndGroundsOnlyForTheLocalRunner) {
    map->ShowFirstMap();
    bus->PostNotification(EventType::ShowNextGround, nullptr, DirectionType::Right);
    Frames(1);
    auto& local = TestRunner::Create({-20, 0}, 0, true);
    auto& ai = TestRunner::Create({-20, 5}, 42, false);
    Ground& bottom = G(DirectionType::Right);
    Ground& right = G(DirectionType::Up);
    // The list is copied, so an index keeps naming the same row while the stage retires rows.
    auto rows = bottom.SelectedGroundStage()->GroundDepthList();
    GroundDepth* nextGroundRow = right.SelectedGroundStage()->GroundDepthList().front().Get();

    // Stands in for a runner's report that it stepped from one row to another. The id picks the
    // runner, 0 for the local one and 42 for the computer one, and the rows tell whether it stayed
    // on its ground or crossed a corner.
    auto post = [&](int id, GroundDepth* now, GroundDepth* before) {
        bus->PostNotification(EventType::CollisionGroundDepth, nullptr,
                              CollisionGroundDepthData{id, now, before, DirectionType::Right});
    };
    post(42, rows[3].Get(), rows[2].Get());  // a computer runner on the same ground: nothing
    post(42, nextGroundRow, rows[19].Get()); // a computer runner at the corner: it turns
    Seconds(0.5);
    // Of the two reports only the one that crossed to the next ground causes a turn, hence one and
    // not two. The half second gives a row or ground wrongly sent away time to show it.
    EXPECT_EQ(ai.turns, 1);
    EXPECT_TRUE(rows[2]->gameObject().activeSelf());
    EXPECT_TRUE(bottom.IsShowGroundStage());

    post(0, rows[3].Get(), rows[2].Get()); // the local runner hides exactly the row it left
    Seconds(0.5);
    EXPECT_FALSE(rows[2]->gameObject().activeSelf());
    EXPECT_TRUE(rows[1]->gameObject().activeSelf());
    EXPECT_TRUE(rows[3]->gameObject().activeSelf());
    EXPECT_EQ(local.turns, 0);

    post(0, nextGroundRow, rows[19].Get()); // the local runner at the corner: turns, the ground goes
    // The turn and the ground's shown state change during the post itself, before a frame passes;
    // the stage object goes off only once its slide is over, which the later second allows for.
    EXPECT_EQ(local.turns, 1);
    EXPECT_FALSE(bottom.IsShowGroundStage());
    Seconds(1.0);
    EXPECT_FALSE(bottom.SelectedGroundStage()->gameObject().activeSelf());
    EXPECT_FALSE(bottom.IsActiveStage());
    EXPECT_TRUE(right.IsShowGroundStage());
}

TEST_F(MapManagerTest, HideGroundStageLeavesOnlyItsOwnGround) {
    UseConfig({{"coinSpawnPercent", 99}});
    run->rounds = 5;
    map->ShowFirstMap();
    // With the first map out at Right, the three posts lay out Up, Left and Down in turn, so all
    // four grounds are showing.
    for (DirectionType d : {DirectionType::Right, DirectionType::Up, DirectionType::Left})
        bus->PostNotification(EventType::ShowNextGround, nullptr, d);
    for (DirectionType d :
         {DirectionType::Right, DirectionType::Up, DirectionType::Left, DirectionType::Down})
        ASSERT_TRUE(G(d).IsShowGroundStage());
    map->HideGroundStage(DirectionType::Left);
    // Two frames are enough because this hide is not a long slide: the objects themselves must be
    // off by then.
    Frames(2);
    for (DirectionType d : {DirectionType::Right, DirectionType::Up, DirectionType::Down}) {
        EXPECT_FALSE(G(d).IsShowGroundStage());
        EXPECT_FALSE(G(d).IsActiveStage());
        EXPECT_FALSE(G(d).SelectedGroundStage()->gameObject().activeSelf());
        EXPECT_FALSE(AnyCoinsOut(G(d).groundType));
    }
    EXPECT_TRUE(G(DirectionType::Left).IsShowGroundStage());
    EXPECT_TRUE(G(DirectionType::Left).SelectedGroundStage()->gameObject().activeSelf());
    EXPECT_TRUE(AnyCoinsOut(G(DirectionType::Left).groundType));
}

TEST_F(MapManagerTest, ResetMapLeavesFirstMapEvenInTheMiddleOfAHide) {
    // The first ground showing its first map, or another stage, while its animated hide runs.
    for (bool otherStage : {false, true}) {
        SCOPED_TRACE(otherStage);
        Ground& first = G(DirectionType::Right);
        if (otherStage)
            first.Show(0.3f, 3, 3, ItemType::None, MapType::Thorn, false);
        else
            map->ShowFirstMap();
        // A second ground is put out as well, so the reset has something to clear besides the
        // first one.
        bus->PostNotification(EventType::ShowNextGround, nullptr, DirectionType::Right);
        Frames(2);
        first.Hide(map->hideCellPosX, map->hideCellPosY, 0.15f, true);
        // Five frames are about 0.083 s at six frames to 0.1 s, short of the 0.15 s given to the
        // hide, so the reset lands in the middle of it.
        Frames(5);
        ASSERT_TRUE(first.IsActiveStage()) << "the hide is still running";
        map->ResetMap();
        // Far longer than the interrupted hide. Had the reset left it running, its end would by
        // now have switched the first map off or moved its cells.
        Seconds(4);
        ASSERT_TRUE(first.IsShowGroundStage());
        GroundStage* stage = first.SelectedGroundStage();
        EXPECT_EQ(stage->GetMapType(), MapType::FirstMap);
        EXPECT_TRUE(stage->IsActive());
        EXPECT_TRUE(stage->gameObject().activeSelf());
        EXPECT_TRUE(AllRowsInPlace(*stage));
        for (DirectionType d : {DirectionType::Up, DirectionType::Left, DirectionType::Down})
            EXPECT_FALSE(G(d).IsShowGroundStage());
        EXPECT_FALSE(map->isSpawnItem);
        // Matters most on the second pass, where the Thorn stage was out and has to give way to
        // the first map.
        for (auto& s : first.groundStageList)
            if (s.Get() != stage) {
                EXPECT_FALSE(s->gameObject().activeSelf());
            }
    }
}

TEST_F(MapManagerTest, ItemEffects) {
    map->ShowFirstMap();
    bus->PostNotification(EventType::ShowNextGround, nullptr, DirectionType::Right);
    map->isSpawnItem = true;
    // Using an item frees the slot for the next one, and a bridge acts on the grounds already out,
    // not just on those shown later.
    map->OnUseItem(ItemType::Bridge);
    EXPECT_FALSE(map->isSpawnItem);
    Frames(2);
    for (DirectionType d : {DirectionType::Right, DirectionType::Up})
        for (auto& zone : G(d).SelectedGroundStage()->deadZoneList)
            EXPECT_FALSE(zone->gameObject().activeSelf());
    map->OnUseItem(ItemType::FeverTime);
    EXPECT_TRUE(map->feverTimeBGObj->activeSelf());
    // Set again by hand because the bridge cleared it; otherwise the check after CompleteUseItem
    // would prove nothing.
    map->isSpawnItem = true;
    map->CompleteUseItem(ItemType::FeverTime);
    EXPECT_FALSE(map->feverTimeBGObj->activeSelf());
    EXPECT_FALSE(map->isSpawnItem);
}

TEST_F(MapManagerTest, DirectionTables) {
    const DirectionType ring[] = {DirectionType::Right, DirectionType::Up, DirectionType::Left,
                                  DirectionType::Down};
    for (int i = 0; i < 4; ++i) {
        // The remainder closes the ring: at i = 3 the direction after Down is ring[0], Right, and
        // the one before Right is Down.
        EXPECT_EQ(MapManager::GetNextDirectionType(ring[i]), ring[(i + 1) % 4]);
        EXPECT_EQ(MapManager::GetPrevDirectionType(ring[(i + 1) % 4]), ring[i]);
    }
    engine::LogCapture log;
    // None is not on the ring, so the lookup reports an error and falls back to Right.
    EXPECT_EQ(MapManager::GetNextDirectionType(DirectionType::None), DirectionType::Right);
    EXPECT_TRUE(log.Contains("Failed GetNextDirectionTypeNone", engine::LogLevel::Error));
}

} // namespace
} // namespace course_test
