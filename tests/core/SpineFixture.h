#pragma once
// An empty world on the simulated clock, quiet console, the shipped content, and no asset kept from
// an earlier test (each test's world loads its own).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/AIConfigData.h"
#include "core/GameConfigData.h"
#include "core/PlayerConfigData.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/FullWorldFixture.h"
#include "util/ConfigAsset.h"
#include "util/GlobalConfigData.h"

class SpineTest : public FullWorldTest {
protected:
    // The content folder and the loaded assets are the world's, so they go with it.
    void TearDown() override {
        FullWorldTest::TearDown();
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
    }
    static void UnloadAssets() {
        Korvel::ConfigAsset<Korvel::Tumbra::GameConfigData>::Unload();
        Korvel::ConfigAsset<Korvel::Tumbra::PlayerConfigData>::Unload();
        Korvel::ConfigAsset<Korvel::Tumbra::AIConfigData>::Unload();
        Korvel::GlobalConfigData::InitStatic();
    }
    // A content folder of this test's own; files are written into it relative to its root.
    std::filesystem::path UseScratchContent() {
        scratch_ = std::filesystem::temp_directory_path() /
                   ("tumbra-spine-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_ / "Data");
        engine::Resources::SetContentRoot(scratch_);
        return scratch_;
    }
    void WriteContent(const std::string& relative, const std::string& text) {
        std::ofstream(scratch_ / relative, std::ios::binary) << text;
    }

    std::filesystem::path scratch_;
};
