// The texts of reads are made once: readers who miss the same text together wait for the one
// being made, and a write takes the text of the node it changed away.
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestServer.h"
#include "backend/db/Database.h"

namespace tumbra::backend::test {
namespace {

using nlohmann::json;

TEST(TextCacheTest, ReadersWhoMissTogetherShareOneTextMadeOnce) {
    TempDir dir;
    std::unique_ptr<Store> store = OpenSqliteStore(dir.Path() / "db.sqlite", SyncMode::Normal).Value();
    auto database = Database::Open(*store, {{"Ranking", "Ranking", nullptr}}, "Ranking").Value();
    Instance& ranking = *database->FindByKey("Ranking");
    ASSERT_TRUE(ranking.Set({"ranking"}, {{"a", "1,2"}}, OperatorCaller()));

    std::atomic<int> renders{0};
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    const Instance::Render render = [&](const json& node) {
        if (renders++ == 0) {
            entered.set_value();
            released.wait();
        }
        return node.dump();
    };
    constexpr int kReaders = 6;
    std::vector<std::shared_ptr<const std::string>> texts(kReaders + 1);
    std::atomic<int> finished{0};
    auto read = [&](int i) {
        texts[i] = ranking.ReadText({"ranking"}, OperatorCaller(), false, "q", render).Value();
        ++finished;
    };
    std::vector<std::thread> threads;
    threads.emplace_back(read, 0);
    entered.get_future().wait();
    for (int i = 1; i <= kReaders; ++i)
        threads.emplace_back(read, i);
    // Either they all wait for the first one's text, or (the fault) they make their own and end.
    while (ranking.TextWaiters() < kReaders && finished < kReaders)
        std::this_thread::yield();
    release.set_value();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(renders, 1);
    for (const auto& text : texts) {
        EXPECT_EQ(text, texts[0]) << "one text, shared";
        EXPECT_EQ(*text, R"({"a":"1,2"})");
    }

    ASSERT_TRUE(ranking.Set({"ranking", "b"}, "3,4", OperatorCaller()));
    EXPECT_EQ(*ranking.ReadText({"ranking"}, OperatorCaller(), false, "q", render).Value(),
              R"({"a":"1,2","b":"3,4"})");
    EXPECT_EQ(renders, 2) << "the write took the old text away";
    EXPECT_EQ(ranking.ReadText({"ranking"}, OperatorCaller(), false, "q", render).Value(),
              ranking.ReadText({"ranking"}, OperatorCaller(), false, "q", render).Value());
    EXPECT_EQ(renders, 2);
}

} // namespace
} // namespace tumbra::backend::test
