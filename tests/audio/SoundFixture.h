/*
 * Sets up the world the sound tests share: preferences kept in a temporary file, an audio output
 * and a sound library. The tests then ask for a manager and for tables, each built on an inactive
 * game object that is switched on only after its values are set, because switching it on is what
 * starts its component. Tests that look sounds up make the manager first and the table after it,
 * then move time on with Step.
 */
#pragma once
// A sound manager on the null device with fresh preferences and one table of plain test clips, whose
// lengths make played fractions easy to reason about.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/GlobalSoundManager.h"
#include "audio/KeySound.h"
#include "audio/SoundResourceTable.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "tests/support/EngineFixture.h"

namespace soundtest {

// One channel of constant 0.1, so no sample is zero. The cast drops a partial frame.
inline engine::AudioClipPtr Clip(const std::string& name, double seconds) {
    size_t frames = static_cast<size_t>(seconds * engine::AudioClip::kSampleRate);
    return std::make_shared<const engine::AudioClip>(name, 1, std::vector<float>(frames, 0.1f));
}

// The key doubles as the clip's name, and each call makes a new clip, so two resources with one
// key can still be told apart by their clip pointers.
inline Korvel::SoundResource Resource(const std::string& key, double seconds, float volume = 1.0f) {
    return Korvel::SoundResource{key, Clip(key, seconds), volume};
}

class SoundFixture : public EngineTest {
protected:
    void Install(engine::World& w) override {
        w.Install<engine::Preferences>();
        w.Install<engine::AudioOutput>();
        w.Install<engine::SoundLibrary>();
    }
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test programs running at the same time out of each other's file.
        prefsFile = std::filesystem::temp_directory_path() /
                    ("tumbra-sound-prefs-" + std::to_string(::getpid()) + ".json");
        engine::Preferences::Instance().Open(prefsFile);
        // Emptied after opening, since a run that ended before TearDown may have left values in a
        // file of this name.
        engine::Preferences::Instance().DeleteAll();
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove(prefsFile);
    }

    // The scene may change the settings before the manager is first enabled.
    Korvel::GlobalSoundManager& MakeManager(void (*configure)(Korvel::GlobalSoundManager&) = nullptr) {
        auto& go = engine::GameObject::Create("SoundManager");
        go.SetActive(false);
        auto& m = go.AddComponent<Korvel::GlobalSoundManager>();
        if (configure) configure(m);
        go.SetActive(true);
        return m;
    }

    // The ids and both lists must be in place before activation, which is when the table
    // registers; ids set later would come too late for it.
    Korvel::SoundResourceTable& MakeTable(std::vector<std::string> ids,
                                          std::vector<Korvel::SoundResource> sfx,
                                          std::vector<Korvel::SoundResource> bgm) {
        auto& go = engine::GameObject::Create("SoundTable");
        go.SetActive(false);
        auto& t = go.AddComponent<Korvel::SoundResourceTable>();
        t.soundFolderArray = std::move(ids);
        t.sfxResources = std::move(sfx);
        t.bgmResources = std::move(bgm);
        go.SetActive(true);
        return t;
    }

    // The game's keys: effects of growing length ("e0" .. "e11" too), both tunes.
    Korvel::SoundResourceTable& MakeGameTable() {
        std::vector<Korvel::SoundResource> sfx = {Resource(Key::Sound::Common_ClickButton, 0.5),
                                                  Resource(Key::Sound::GetCoin, 1.0)};
        // "e0" lasts 1 second and "e11" 12, so half of "e3" is 2 seconds.
        for (int i = 0; i < 12; ++i)
            sfx.push_back(Resource("e" + std::to_string(i), 1.0 + i));
        return MakeTable({"Test"}, std::move(sfx),
                         {Resource(Key::Sound::BGM, 20.0, 0.9f), Resource(Key::Sound::FeverBGM, 20.0, 0.9f)});
    }

    static void Step(double seconds) { engine::Engine::Instance().StepSeconds(seconds); }

    // A member, so that a test can open the same file again in a new world.
    std::filesystem::path prefsFile;
};

} // namespace soundtest
