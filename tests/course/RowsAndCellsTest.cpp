// Rows slide their cells in, in groups of four and then one to three, a duration apart; they send
// them away one after another, and call back in the order the rows promise.
#include <vector>

#include "course/GroundDepth.h"
#include "engine/time/Time.h"
#include "tests/course/CourseFixture.h"
#include "util/Random.h"

namespace course_test {
namespace {

// Checks how a row of cells comes and goes, on rows built by hand without a course. Each test
// makes a row whose cells are off, calls Show or Hide with a position, a duration and a ground
// type, then steps the simulated clock and looks at which cells are on and where they stand.
// Animated calls spread their work over frames and report through a callback, while immediate ones
// are finished on return. Tests that loop destroy their row and step one frame before making the
// next.
class RowsAndCellsTest : public CourseTest {
protected:
    // A row of n cells on a ground of the given type, every cell hidden.
    GroundDepth& MakeRow(int n, GroundType type = GroundType::Down) {
        auto& go = engine::GameObject::Create("Row");
        auto& row = go.AddComponent<GroundDepth>();
        for (int i = 0; i < n; ++i) {
            auto& cellObj = engine::GameObject::Create("Cell", &go.transform());
            cellObj.transform().SetLocalPosition({static_cast<float>(i) * 0.5f, 0, 0});
            auto& cell = cellObj.AddComponent<Cell>();
            cell.boxCollider2D = &cellObj.AddComponent<engine::BoxCollider2D>(engine::Vec2{0.5f, 0.5f});
            // Cells start switched off, so those counted later were brought out by Show.
            cellObj.SetActive(false);
            row.AddCell(cell);
        }
        groundType = type;
        return row;
    }
    static int ActiveCells(const GroundDepth& row) {
        int n = 0;
        for (auto& c : row.CellList())
            n += c->gameObject().activeSelf();
        return n;
    }
    // The ground type decides the axis its cells slide along: 0 means x, and the other value is
    // read as y.
    static float Axis(const Cell& c, GroundType type) {
        auto p = c.transform().localPosition();
        return CellMovementAxis(type) == 0 ? p.x : p.y;
    }
    GroundType groundType = GroundType::Down;
};

TEST_F(RowsAndCellsTest, CellsArriveInGroupsOfFourThenOneToThreeADurationApart) {
    const float d = 0.1f; // six frames of the simulated clock
    // Group sizes after the first are random; fixed seeds try several sequences and still repeat
    // exactly from run to run.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        Korvel::Random::Seed(seed);
        GroundDepth& row = MakeRow(12);
        int callbacks = 0;
        row.Show(3, d, GroundType::Down, true, [&] { ++callbacks; });
        // Read before a frame passes, since the first group comes out within the call to Show.
        std::vector<int> groups{ActiveCells(row)};
        int seen = groups[0];
        // Each step should add at least one cell, so the eight left after the first four need at
        // most eight steps; the cap only ends the loop if cells stop coming. Groups of 4, 3, 2 and
        // 3, for example, take seen through 4, 7, 9 and 12.
        for (int step = 0; step < 12 && seen < 12; ++step) {
            // Five of the duration's six frames must bring nothing new, and the sixth brings the
            // next group.
            Frames(5);
            EXPECT_EQ(ActiveCells(row), seen) << "a group started before its duration was up";
            Frames(1);
            groups.push_back(ActiveCells(row) - seen);
            seen = ActiveCells(row);
        }
        ASSERT_EQ(seen, 12);
        EXPECT_EQ(groups[0], 4);
        for (size_t i = 1; i < groups.size(); ++i) {
            EXPECT_GE(groups[i], 1);
            EXPECT_LE(groups[i], 3);
        }
        // The last group has only just started when the count reaches 12; it still has to slide
        // home before the callback is due.
        Seconds(2 * d);
        EXPECT_EQ(callbacks, 1);
        for (auto& c : row.CellList())
            EXPECT_NEAR(Axis(*c, GroundType::Down), 0, 1e-4f);
        engine::Destroy(&row.gameObject());
        Frames(1);
    }
}

TEST_F(RowsAndCellsTest, SmallRowsShowInOneGroup) {
    // n cells: how many are out at once, and how many a duration later.
    const std::pair<int, std::pair<int, int>> cases[] = {{1, {1, 1}}, {4, {4, 4}}, {5, {4, 5}}};
    for (auto& [n, expected] : cases) {
        SCOPED_TRACE(n);
        GroundDepth& row = MakeRow(n);
        row.Show(3, 0.1f, GroundType::Down, true, nullptr);
        EXPECT_EQ(ActiveCells(row), expected.first);
        Frames(6);
        EXPECT_EQ(ActiveCells(row), expected.second);
        engine::Destroy(&row.gameObject());
        Frames(1);
    }
}

TEST_F(RowsAndCellsTest, ImmediateShowPlacesEveryCellAndNeverCallsBack) {
    GroundDepth& row = MakeRow(6, GroundType::Left);
    // The cells are first moved out to 3, so finding them at 0 shows that Show placed them.
    for (auto& c : row.CellList())
        c->SetPosition(3, GroundType::Left);
    bool called = false;
    row.Show(3, 0.1f, GroundType::Left, false, [&] { called = true; });
    EXPECT_TRUE(row.IsActive());
    EXPECT_EQ(ActiveCells(row), 6);
    for (auto& c : row.CellList())
        EXPECT_FLOAT_EQ(Axis(*c, GroundType::Left), 0);
    // Gives a callback that was merely late the time to arrive.
    Seconds(1);
    EXPECT_FALSE(called);
}

TEST_F(RowsAndCellsTest, AnimatedHideSendsCellsAwayOneAfterAnotherThenCallsBackBeforeSwitchingOff) {
    const float d = 0.1f;
    GroundDepth& row = MakeRow(3);
    row.Show(0, d, GroundType::Down, false, nullptr);
    std::vector<bool> rowActiveAtDone;
    // Recording into a vector keeps both how often the callback ran and whether the row was still
    // on at that moment.
    row.Hide(-3, d, GroundType::Down, true,
             [&] { rowActiveAtDone.push_back(row.gameObject().activeSelf()); });
    // The row stops counting as active when the hide begins, although its object stays on until
    // the last cell has gone.
    EXPECT_FALSE(row.IsActive());
    // Each cell takes its duration (to the frame) before the next one starts.
    std::vector<double> leftAt;
    const double start = engine::Time::time();
    for (int frame = 0; frame < 60 && leftAt.size() < 3; ++frame) {
        Frames(1);
        // The size of leftAt is also the index of the next cell due to leave. The cell at that
        // index may be on its way, so the check below starts one after it.
        while (leftAt.size() < 3 && !row.CellList()[leftAt.size()]->gameObject().activeSelf())
            leftAt.push_back(engine::Time::time() - start);
        if (leftAt.size() < 3) {
            for (size_t later = leftAt.size() + 1; later < 3; ++later)
                EXPECT_TRUE(row.CellList()[later]->gameObject().activeSelf()) << "cells left out of order";
        }
    }
    ASSERT_EQ(leftAt.size(), 3u);
    // The cells should be gone at about 0.1, 0.2 and 0.3 s. Each may overrun to a whole frame and
    // the overruns add up, so the tolerance grows from two frames for the first cell to six for
    // the third.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(leftAt[i], (i + 1) * d, (i + 1) * 2.0 / 60) << i;
    Frames(2);
    ASSERT_EQ(rowActiveAtDone.size(), 1u);
    EXPECT_TRUE(rowActiveAtDone[0]) << "done comes before the row switches off";
    EXPECT_FALSE(row.gameObject().activeSelf());
}

TEST_F(RowsAndCellsTest, ImmediateHideSwitchesTheRowOffBeforeDone) {
    GroundDepth& row = MakeRow(2);
    row.Show(0, 0.1f, GroundType::Down, false, nullptr);
    // Starts as true so that a callback that never ran would fail the test; the order is the
    // reverse of the animated hide's.
    bool activeAtDone = true;
    row.Hide(-3, 0.1f, GroundType::Down, false, [&] { activeAtDone = row.gameObject().activeSelf(); });
    EXPECT_FALSE(activeAtDone);
    EXPECT_EQ(ActiveCells(row), 0);
    for (auto& c : row.CellList())
        EXPECT_FLOAT_EQ(Axis(*c, GroundType::Down), -3);
}

TEST_F(RowsAndCellsTest, AnimatedHideTargetByGroundType) {
    // The Right ground's cells leave to +pos, the three others to -pos; the immediate hide sets pos.
    const std::pair<GroundType, float> cases[] = {
        {GroundType::Up, -2}, {GroundType::Down, -2}, {GroundType::Left, -2}, {GroundType::Right, 2}};
    for (auto& [type, target] : cases) {
        SCOPED_TRACE(static_cast<int>(type));
        GroundDepth& row = MakeRow(1, type);
        row.Show(0, 0.1f, type, false, nullptr);
        row.Hide(2, 0.1f, type, true, nullptr);
        Seconds(0.3);
        EXPECT_NEAR(Axis(*row.CellList()[0], type), target, 1e-4f);
        // Brings the cell back to 0 and switches it on, so the second hide does not start from
        // where the first one ended.
        row.Show(0, 0.1f, type, false, nullptr);
        row.Hide(2, 0.1f, type, false, nullptr);
        EXPECT_FLOAT_EQ(Axis(*row.CellList()[0], type), 2);
        engine::Destroy(&row.gameObject());
        Frames(1);
    }
}

TEST_F(RowsAndCellsTest, ShowingAgainStopsAHideStillOnItsWay) {
    GroundDepth& row = MakeRow(1);
    row.Show(0, 0.1f, GroundType::Down, false, nullptr);
    row.Hide(-3, 0.2f, GroundType::Down, true, nullptr);
    // Three frames are 0.05 s, a quarter of the hide's 0.2 s, so the cell is still moving when it
    // is shown again.
    Frames(3);
    row.Show(0, 0.1f, GroundType::Down, false, nullptr);
    // Runs well past the time the hide would have ended; one still alive would have taken the cell
    // to -3 and switched it off.
    Seconds(0.5);
    EXPECT_TRUE(row.CellList()[0]->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Axis(*row.CellList()[0], GroundType::Down), 0);
}

} // namespace
} // namespace course_test
