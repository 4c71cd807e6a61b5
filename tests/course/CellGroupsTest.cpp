// After the first four, a row's cells arrive in groups of one, two or three, each size drawn as often.
#include <map>

#include "course/GroundDepth.h"
#include "tests/course/CourseFixture.h"
#include "util/Random.h"

namespace course_test {
namespace {

class CellGroupsTest : public CourseTest {};

TEST_F(CellGroupsTest, LaterGroupsAreOneTwoOrThreeCellsAlike) {
    constexpr int cells = 40;
    constexpr float duration = 0.1f; // six frames of the simulated clock
    std::map<int, int> sizes;        // group size: how many groups had it
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        Korvel::Random::Seed(seed);
        auto& go = engine::GameObject::Create("Row");
        auto& row = go.AddComponent<GroundDepth>();
        for (int i = 0; i < cells; ++i) {
            auto& cellObj = engine::GameObject::Create("Cell", &go.transform());
            cellObj.SetActive(false);
            row.AddCell(cellObj.AddComponent<Cell>());
        }
        auto out = [&row] {
            int n = 0;
            for (auto& c : row.CellList())
                n += c->gameObject().activeSelf();
            return n;
        };
        row.Show(3, duration, GroundType::Down, true, nullptr);
        ASSERT_EQ(out(), 4);
        for (int seen = 4; seen < cells;) {
            Frames(6);
            const int now = out();
            ASSERT_GT(now, seen) << "seed " << seed << ": no group came a duration after the last";
            // The last group may be cut short by the end of the row.
            if (now < cells) ++sizes[now - seen];
            seen = now;
        }
        engine::Destroy(&go);
        Frames(1);
    }
    int groups = 0;
    for (auto& [size, count] : sizes)
        groups += count;
    ASSERT_EQ(sizes.size(), 3u) << "sizes seen: " << ::testing::PrintToString(sizes);
    for (int size : {1, 2, 3}) {
        SCOPED_TRACE(size);
        // About a third each; 10 rows give some 150 groups.
        EXPECT_GT(sizes[size], groups / 5);
    }
}

} // namespace
} // namespace course_test
