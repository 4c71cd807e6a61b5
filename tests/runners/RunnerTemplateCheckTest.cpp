// A broken runner template stops the start: the check names the file and the field.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/AIConfigData.h"
#include "core/PlayerConfigData.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/resources/Resources.h"
#include "runners/RunnerTemplateCheck.h"
#include "tests/support/FullWorldFixture.h"
#include "util/ConfigAsset.h"

namespace fs = std::filesystem;
using namespace Korvel::Tumbra;

// Each test works on its own copy of the content directory, with the content root pointed at it,
// so edits stay away from the shipped files. Configs and clips are cached apart from the root,
// which is why each change of root is followed by Forget.
class RunnerTemplateCheckTest : public FullWorldTest {
protected:
    void SetUp() override {
        FullWorldTest::SetUp();
        shipped_ = engine::Resources::ContentRoot();
        root_ = fs::temp_directory_path() / ("tumbra-templates-" + std::to_string(::getpid()));
        // A directory left by an earlier process with the same id would mix its edited files with
        // the fresh copy.
        fs::remove_all(root_);
        fs::copy(shipped_, root_, fs::copy_options::recursive);
        engine::Resources::SetContentRoot(root_);
        Forget();
    }
    void TearDown() override {
        // The root goes back first, then the caches are emptied, and only then is the copy
        // deleted, so nothing points at it any more.
        engine::Resources::SetContentRoot(shipped_);
        Forget();
        fs::remove_all(root_);
        FullWorldTest::TearDown();
    }
    static void Forget() {
        Korvel::ConfigAsset<PlayerConfigData>::Unload();
        Korvel::ConfigAsset<AIConfigData>::Unload();
        engine::AnimationLibrary::Instance().Clear();
    }
    // Changes one file of the copied content.
    void Edit(const fs::path& file, const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json j;
        {
            // The inner block closes the input before the same file is opened for writing.
            std::ifstream in(root_ / file);
            in >> j;
        }
        change(j);
        // The temporary stream truncates the file and closes it at the end of the statement, so
        // the new text is complete when Edit returns.
        std::ofstream(root_ / file) << j.dump(1);
    }
    // File and field must occur in the same problem; one text naming the file and another the
    // field do not count.
    static bool Names(const std::vector<std::string>& problems, const std::string& file,
                      const std::string& field) {
        for (const auto& p : problems)
            if (p.find(file) != std::string::npos && p.find(field) != std::string::npos) return true;
        return false;
    }

    fs::path shipped_, root_;
};

TEST_F(RunnerTemplateCheckTest, TheShippedTemplatesPassAndEachBrokenFieldIsNamed) {
    // The untouched copy has to pass first, otherwise the problems found below could not be put
    // down to the edits.
    EXPECT_TRUE(CheckRunnerTemplates().empty());

    Edit("Data/Korvel.Tumbra.PlayerConfigData.json", [](nlohmann::json& j) { j["jumpForce"] = -15; });
    Edit("Data/Korvel.Tumbra.AIConfigData.json",
         [](nlohmann::json& j) { j["aiLogicProcessMaxDuration"] = 0.1; });
    Edit("anim/runner_skeleton.json", [](nlohmann::json& j) {
        auto& clips = j["clips"];
        // Clips may be an array of objects with a name or an object keyed by name. In the array,
        // erase invalidates the iterator, so the loop stops right after it.
        if (clips.is_array()) {
            for (auto it = clips.begin(); it != clips.end(); ++it)
                if ((*it)["name"] == "JumpEnd") {
                    clips.erase(it);
                    break;
                }
        } else {
            clips.erase("JumpEnd");
        }
    });
    // Without this the second check could judge the values loaded by the first.
    Forget();
    const auto problems = CheckRunnerTemplates();
    // All three faults are present at once, so the check must go on past the first. The quotes
    // make the whole field name match.
    EXPECT_TRUE(Names(problems, "Korvel.Tumbra.PlayerConfigData.json", "\"jumpForce\""))
        << testing::PrintToString(problems);
    EXPECT_TRUE(Names(problems, "Korvel.Tumbra.AIConfigData.json", "\"aiLogicProcessMaxDuration\""));
    EXPECT_TRUE(Names(problems, "runner_skeleton.json", "\"JumpEnd\""));
}
