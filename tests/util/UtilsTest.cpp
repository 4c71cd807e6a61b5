/*
 * Checks which log lines the Utils helpers write, with what tag and level, under different
 * settings. A test typically puts a GlobalConfigData.json into scratch content, opens a
 * LogCapture, calls the helpers and compares the captured lines. The loaded settings are shared
 * state that outlives a single call, so they have to be dropped before a changed file takes
 * effect. The last two tests write from several threads, and the final one does so while the main
 * thread changes and reloads those settings.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/task/Cancellation.h"
#include "tests/core/SpineFixture.h"
#include "util/Utils.h"

using Korvel::Utils;
using Category = Korvel::Utils::LogCategory;

namespace {

const std::string kCommonTag = "<color=#AAAADD> *[COMMON]* </color>";

class UtilsTest : public SpineTest {
protected:
    // configLog is pasted unquoted into the JSON as the value of "configLog", so it must itself be
    // a JSON object; "{}" leaves every switch at its default.
    void UseSettings(const std::string& configLog) {
        UseScratchContent();
        WriteContent("GlobalConfigData.json", "{ \"configLog\": " + configLog + " }");
    }
};

// One row of the table below. For a row with written false, level and text are not compared.
struct LineCase {
    const char* name;
    const char* configLog; // nullptr: the shipped settings
    Category category;
    const char* message;
    bool written;
    engine::LogLevel level;
    const char* text;
};

TEST_F(UtilsTest, LinesFollowTheSwitchesTagsAndLevels) {
    // In the override colour row each channel is scaled to 0..255 and printed as two hex digits: 1
    // gives FF, 0.5 gives 127.5, which rounds to 128 or 80, and 0 gives 00, hence #FF8000. Alpha
    // does not appear in the tag.
    const LineCase cases[] = {
        {"plain common line", "{}", Category::COMMON, "Load Fail", true, engine::LogLevel::Info,
         "<color=#AAAADD> *[COMMON]* </color>Load Fail"},
        {"global switch off silences errors too", R"({"isUseLogGlobal": false})", Category::ERROR, "x", false,
         engine::LogLevel::Error, ""},
        {"listed category switched off",
         R"({"logCategoryList": [{"isUse": false, "logCategory": "COMMON"}]})", Category::COMMON, "x", false,
         engine::LogLevel::Info, ""},
        {"other categories still written",
         R"({"logCategoryList": [{"isUse": false, "logCategory": "COMMON"}]})", Category::ERROR, "boom", true,
         engine::LogLevel::Error, "<color=#AAAADD> *[ERROR]* </color>boom"},
        {"list not consulted",
         R"({"isUseLogCategoryList": false, "logCategoryList": [{"isUse": false, "logCategory": "COMMON"}]})",
         Category::COMMON, "x", true, engine::LogLevel::Info, "<color=#AAAADD> *[COMMON]* </color>x"},
        {"category without entry is written",
         R"({"logCategoryList": [{"isUse": true, "logCategory": "AUTH"}]})", Category::OUTGAME, "menu", true,
         engine::LogLevel::Info, "<color=#AAAADD> *[OUTGAME]* </color>menu"},
        {"hidden line is the bare message", "{}", Category::HIDDEN, "bare", true, engine::LogLevel::Info,
         "bare"},
        {"override colour",
         R"({"isOnOverrideColor": true, "categoryColor": {"r": 1, "g": 0.5, "b": 0, "a": 1}})",
         Category::INGAME, "x", true, engine::LogLevel::Info, "<color=#FF8000> *[INGAME]* </color>x"},
        {"absent message writes the tag alone at warning level", "{}", Category::WARNING, nullptr, true,
         engine::LogLevel::Warning, "<color=#AAAADD> *[WARNING]* </color>"},
        {"check category keeps its number name", "{}", Category::CHECK, "c", true, engine::LogLevel::Info,
         "<color=#AAAADD> *[CHECK]* </color>c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseSettings(c.configLog);
        // Settings stay loaded between rows, so they are dropped here to make MakeLog read the
        // file just written.
        UnloadAssets();
        engine::LogCapture log;
        // A string_view must not be built from a null pointer, so the row without a message passes
        // an empty view instead.
        Utils::MakeLog(c.category, c.message ? std::string_view(c.message) : std::string_view());
        auto lines = log.Lines();
        if (!c.written) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        // Guards the indexing of lines[0] below. A failed ASSERT leaves the whole test function,
        // so the remaining rows are not run either.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.text);
        EXPECT_EQ(lines[0].level, c.level);
    }
}

TEST_F(UtilsTest, ShortFormsUseTheirCategories) {
    UseSettings("{}");
    engine::LogCapture log;
    Utils::MakeLog("hello");
    // This form carries no message, so the expected line is the COMMON tag alone; in the next call
    // the 120, true and 5 leave no trace in the text either.
    Utils::MakeLog(true, 3);
    Utils::MakeLog(120, Category::NETWORK, "net", true, 5);
    Utils::MakeAuthLog("signed in");
    Utils::MakeBeforeAfterLog(Category::INGAME, "speed", "6", "7");
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, kCommonTag + "hello");
    EXPECT_EQ(lines[1].text, kCommonTag);
    EXPECT_EQ(lines[2].text, "<color=#AAAADD> *[NETWORK]* </color>net");
    EXPECT_EQ(lines[3].text, "<color=#AAAADD> *[AUTH]* </color>signed in");
    EXPECT_EQ(lines[4].text, "<color=#AAAADD> *[INGAME]* </color>speed before : 6 / after : 7");
}

TEST_F(UtilsTest, AsyncEndingsAreSortedByKind) {
    UseSettings("{}");
    engine::LogCapture log;
    Utils::MakeAsyncCancelLog("Spawner", engine::OperationCanceled());
    Utils::MakeAsyncCancelLog("Spawner", engine::ObjectDisposed("CancellationTokenSource"));
    // An exception that is neither a cancellation nor a disposal moves to the WARNING category and
    // level, and its line holds only what(), without the "Spawner" label.
    Utils::MakeAsyncCancelLog("Spawner", std::runtime_error("lost"));
    // An exception_ptr must be sorted by the exception inside it, so this line has to equal the
    // first one.
    Utils::MakeAsyncCancelLog("Spawner", std::make_exception_ptr(engine::OperationCanceled()));
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "<color=#AAAADD> *[ASYNC]* </color>Canceled SpawnerThe operation was canceled.");
    EXPECT_EQ(lines[0].level, engine::LogLevel::Info);
    // rfind with position 0 is a starts-with test; the rest of the disposal message is left open.
    EXPECT_EQ(lines[1].text.rfind("<color=#AAAADD> *[ASYNC]* </color>Disposed SpawnerCannot access", 0), 0u);
    EXPECT_EQ(lines[2].text, "<color=#AAAADD> *[WARNING]* </color>lost");
    EXPECT_EQ(lines[2].level, engine::LogLevel::Warning);
    EXPECT_EQ(lines[3].text, lines[0].text);
}

struct Sample {
    int32_t score = 12;
    float speed = 6.5f;
    bool isBest = true;
    Korvel::Utils::LogCategory category = Korvel::Utils::LogCategory::AUTH;
    std::string name = "runner";
    // Self is deduced, so one function serves const and non-const objects. The order of the visits
    // is the order of the lines in the data log.
    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("score", self.score);
        visit("speed", self.speed);
        visit("isBest", self.isBest);
        visit("category", self.category);
        visit("name", self.name);
    }
};

TEST_F(UtilsTest, DataLogListsTheFieldsInOrder) {
    UseSettings("{}");
    engine::LogCapture log;
    Utils::MakeDataLog(Sample{});
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "<color=#AAAADD> *[CHECK]* </color> - TData - \n"
                             "score : 12\nspeed : 6.5\nisBest : True\ncategory : AUTH\nname : runner\n");
}

TEST_F(UtilsTest, WithoutTheSettingsAssetEveryLineIsWrittenAndTheFileIsNotProbedAgain) {
    UseScratchContent();
    engine::LogCapture log;
    Utils::MakeLog(Category::TEST, "first");
    EXPECT_TRUE(log.Contains("<color=#AAAADD> *[TEST]* </color>first", engine::LogLevel::Info));
    EXPECT_TRUE(log.Contains("GlobalConfigData not found", engine::LogLevel::Warning));
    // The absence is kept like an asset: a file appearing now is not seen by the next lines...
    WriteContent("GlobalConfigData.json", R"({"configLog": {"isUseLogGlobal": false}})");
    // Empties the capture so the next check can only match lines written after this point.
    log.Clear();
    Utils::MakeLog(Category::TEST, "second");
    EXPECT_TRUE(log.Contains("<color=#AAAADD> *[TEST]* </color>second", engine::LogLevel::Info));
    // ...until the kept settings are cleared, as at the start of the app.
    Korvel::GlobalConfigData::InitStatic();
    log.Clear();
    Utils::MakeLog(Category::TEST, "third");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(UtilsTest, ShippedSettingsLoad) {
    // Stops the test on null, before the next line reads through the settings.
    ASSERT_NE(Korvel::GlobalConfigData::Instance(), nullptr);
    EXPECT_TRUE(Korvel::ConfigLog::GlobalConfigData()->ConfigLog().IsUseLogGlobal());
}

TEST_F(UtilsTest, LinesFromManyThreadsStayWhole) {
    UseSettings("{}");
    engine::LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                Utils::MakeLog(Category::AUTH, "thread " + std::to_string(t));
        });
    for (auto& th : threads)
        th.join();
    // Read only after the joins, when all 4 x 200 = 800 lines have been written.
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 800u);
    for (const auto& l : lines)
        EXPECT_EQ(l.text.rfind("<color=#AAAADD> *[AUTH]* </color>thread ", 0), 0u);
}

TEST_F(UtilsTest, LinesFromOtherThreadsSurviveSwitchChangesAndReloads) {
    // Threads without a world keep writing while the main thread's world flips its master switch and
    // reloads its settings: their lines follow the defaults and never read the world's settings, which
    // are being changed or freed.
    std::string list;
    // The entries name DRAW while the writers use AUTH, so the list only adds bulk to each reload.
    for (int i = 0; i < 100; ++i)
        list += std::string(i ? ", " : "") + R"({"isUse": false, "logCategory": "DRAW"})";
    UseSettings(R"({"logCategoryList": [)" + list + "]}");
    engine::LogCapture log;
    // The writers hold these by reference, so they must be joined before this scope ends.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!stop.load()) {
                Utils::MakeAuthLog("signing in");
                ++written;
            }
        });
    for (int i = 0; i < 200; ++i) {
        // Let the writers run between changes, so every change lands among lines in progress.
        for (int before = written.load(); written.load() < before + 8;)
            std::this_thread::yield();
        // Even rounds switch logging on and odd rounds off.
        if (auto* asset = Korvel::GlobalConfigData::Instance())
            asset->ConfigLog().SetIsUseLogGlobal(i % 2 == 0);
        // Drops the settings just changed, so the next round's Instance() loads them afresh.
        Korvel::GlobalConfigData::InitStatic();
    }
    // Must come before the joins, since the writers loop until they see it.
    stop = true;
    for (auto& th : threads)
        th.join();
    for (const auto& l : log.Lines())
        EXPECT_EQ(l.text, "<color=#AAAADD> *[AUTH]* </color>signing in");
}

} // namespace
