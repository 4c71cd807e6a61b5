// Sound tables: registration by id, first table wins, unregistration at destruction, table files.
#include "SoundFixture.h"

#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

namespace {

using namespace soundtest;

class SoundTableTest : public SoundFixture {};

TEST_F(SoundTableTest, FirstRegisteredTableWinsAndDestructionUnregisters) {
    auto& m = MakeManager();
    auto& first = MakeTable({"A"}, {Resource("hit", 1.0)}, {});
    // The second table asks for a free id, a taken one and an empty one. It gets only "B", yet
    // that is enough for its own sounds to be found.
    auto& second = MakeTable({"B", "A", ""}, {Resource("hit", 2.0), Resource("only_b", 1.0)}, {});
    EXPECT_EQ(m.FindSoundTable("A"), &first);
    EXPECT_EQ(m.FindSoundTable("B"), &second);
    // Both clips are named "hit", so only the pointer shows which table answered.
    EXPECT_EQ(m.GetSFXResource("hit")->audio, first.sfxResources[0].audio);
    EXPECT_TRUE(m.GetSFXResource("only_b"));

    engine::Destroy(&second.gameObject());
    // The test steps the engine once after Destroy and only then expects the table to be gone.
    engine::Engine::Instance().Step();
    EXPECT_EQ(m.FindSoundTable("B"), nullptr);
    EXPECT_EQ(m.FindSoundTable("A"), &first); // never B's to remove
    EXPECT_EQ(m.GetSFXResource("only_b"), nullptr);

    // Neither call may change the registry. Had the empty id been taken, "hit" could still be
    // found through it after the first table is destroyed below.
    m.AddSoundTable("", &first);
    m.RemoveSoundTable("not_registered");
    engine::Destroy(&first.gameObject());
    engine::Engine::Instance().Step();
    EXPECT_EQ(m.GetSFXResource("hit"), nullptr);
}

TEST_F(SoundTableTest, AbsentIdsRegisterNothingAndDuplicateKeysKeepTheFirst) {
    auto& m = MakeManager();
    auto& go = engine::GameObject::Create("Loose");
    // The ids are left unset here, not set to an empty list. Such a table does not even fill
    // sfxList from its resources, so "x" is unknown to the manager too.
    go.SetActive(false);
    auto& loose = go.AddComponent<Korvel::SoundResourceTable>();
    loose.sfxResources = {Resource("x", 1.0)};
    go.SetActive(true);
    EXPECT_TRUE(loose.sfxList.empty());
    EXPECT_EQ(m.GetSFXResource("x"), nullptr);

    engine::LogCapture log;
    // The clips last 1 and 3 seconds under one key: the clash is logged as an error and the 1
    // second clip stays.
    auto& dup = MakeTable({"D"}, {Resource("x", 1.0), Resource("x", 3.0)}, {});
    EXPECT_TRUE(log.Contains("\"x\" appears twice", engine::LogLevel::Error));
    EXPECT_EQ(m.GetSFXResource("x")->audio, dup.sfxResources[0].audio);
}

TEST_F(SoundTableTest, TheGameTableHasEverySoundKeyWithOurSounds) {
    auto& m = MakeManager();
    auto& go = engine::GameObject::Create("GameSounds");
    auto& table = go.AddComponent<Korvel::SoundResourceTable>("sounds/tables/Global");
    // The ids come from the table file and stay unset when it can't be loaded, so this stops the
    // test before each lookup fails in turn.
    ASSERT_TRUE(table.soundFolderArray);
    for (const char* key : {Key::Sound::Common_ClickButton, Key::Sound::Jump, Key::Sound::Landing,
                            Key::Sound::Die, Key::Sound::GetCoin, Key::Sound::BestScore,
                            Key::Sound::OpenResult, Key::Sound::GetItem, Key::Sound::JumpItem}) {
        const Korvel::SoundResource* r = m.GetSFXResource(key);
        ASSERT_TRUE(r) << key;
        EXPECT_EQ(r->audio->name(), key);
        EXPECT_FALSE(r->audio->isSilent()) << key;
    }
    for (const char* key : {Key::Sound::BGM, Key::Sound::FeverBGM}) {
        ASSERT_TRUE(m.GetBGMResource(key)) << key;
        EXPECT_EQ(m.GetBGMResource(key)->audio->channels(), 2);
    }
    m.ChangeBGM(Key::Sound::BGM, true, true);
    Step(1.05);
    EXPECT_TRUE(m.IsPlayingBGM(Key::Sound::BGM));
}

TEST_F(SoundTableTest, BrokenTableFilesAreNamedAndChangeNothing) {
    // The capture has to exist before the component is added, since the error is logged while the
    // table loads.
    engine::LogCapture log;
    auto& go = engine::GameObject::Create("Missing");
    auto& table = go.AddComponent<Korvel::SoundResourceTable>("sounds/tables/NoSuchTable");
    EXPECT_FALSE(table.soundFolderArray);
    EXPECT_TRUE(log.Contains("NoSuchTable.json", engine::LogLevel::Error));
}

} // namespace
