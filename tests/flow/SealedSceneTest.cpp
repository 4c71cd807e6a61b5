// A sealed run's game scene on content whose course breaks a rule: the build fails with the course's
// own message, the line the lab and the replays print, and lays no course.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"
#include "flow/SealedWorld.h"

namespace {

namespace fs = std::filesystem;

class SealedSceneTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsole(false); }
    void TearDown() override {
        if (!broken_.empty()) fs::remove_all(broken_);
    }
    // A copy of the shipped content with one stage line of the bottom ground replaced.
    fs::path BrokenContent(const fs::path& shipped, const std::string& stage, const std::string& with) {
        broken_ = fs::temp_directory_path() / ("tumbra-sealed-broken-" + std::to_string(::getpid()));
        fs::remove_all(broken_);
        fs::copy(shipped, broken_, fs::copy_options::recursive);
        std::stringstream text;
        text << std::ifstream(broken_ / "course" / "bottom.txt").rdbuf();
        std::string s = text.str();
        const size_t at = s.find(stage);
        EXPECT_NE(at, std::string::npos) << stage;
        if (at != std::string::npos) s.replace(at, stage.size(), with);
        std::ofstream(broken_ / "course" / "bottom.txt") << s;
        return broken_;
    }
    // Builds the scene in a sealed world on the content.
    static common::Result<Korvel::Tumbra::InGameScene> Build(const fs::path& content, bool& laidCourse) {
        engine::World world;
        engine::World::Scope current(world);
        engine::Resources::SetContentRoot(content);
        Korvel::Tumbra::PrepareSealedWorld(world, 1.0 / 60, 60);
        auto scene = Korvel::Tumbra::BuildSealedRunScene(true);
        laidCourse = engine::SceneManager::Instance().FindGameObject("Course") != nullptr;
        return scene;
    }

private:
    fs::path broken_;
};

TEST_F(SealedSceneTest, ABrokenCourseFailsTheBuildWithItsOwnMessage) {
    const fs::path shipped = engine::Resources::ContentRoot();
    bool laid = false;
    const auto good = Build(shipped, laid);
    ASSERT_TRUE(good) << good.Error().message;
    EXPECT_TRUE(laid);

    const std::string stage = "stage Bridge          =======__===========";
    struct Case {
        std::string with;
        const char* heading;
    };
    const Case cases[] = {
        {stage.substr(0, stage.size() - 1), "The course breaks its rules:\n  bottom.txt:"},
        {"stag" + stage.substr(5), "The course cannot be read:\n  bottom.txt:15:"},
    };
    for (const Case& c : cases) {
        const auto bad = Build(BrokenContent(shipped, stage, c.with), laid);
        ASSERT_FALSE(bad) << c.with;
        const std::string& message = bad.Error().message;
        EXPECT_EQ(message.rfind(std::string("the game scene cannot be built: ") + c.heading, 0), 0u)
            << message;
        EXPECT_FALSE(laid) << "nothing of a course that fails its check is built";
    }
}

} // namespace
