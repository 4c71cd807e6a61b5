#pragma once
// The one persistent player of music and effects: a music source with a real-time fade-out between
// tunes, a fixed pool of effect sources, sounds found by key in the registered tables, the player's
// music and effect volumes kept in the preferences, and silence while a full-screen ad plays.
#include <string>
#include <utility>
#include <vector>

#include "audio/SoundResource.h"
#include "core/AdsSoundTarget.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Korvel {

class SoundResourceTable;

class GlobalSoundManager : public engine::Component, public AdsSoundTarget {
    TUMBRA_COMPONENT(GlobalSoundManager)
public:
    static constexpr const char* KeyVolumeBGM = "volumeBGM";
    static constexpr const char* KeyVolumeSfx = "volumeSFX";

    GlobalSoundManager() = default;
    // A copy takes the settings only; it makes its own sources when enabled.
    GlobalSoundManager(const GlobalSoundManager& other);

    // Settings the scene may change before the first enable.
    float maxVolumeBGM = 1.0f;
    float maxVolumeSFX = 1.0f;
    int audioSourceCount = 10;
    float changingSpeed = 1.0f; // the fade-out lasts 1 / changingSpeed seconds of real time

    // The effect source used, or null when no table has the key.
    engine::AudioSource* PlaySFX(const std::string& key, float pitch = 1.0f, bool loop = false,
                                 float volume = 1.0f);
    // Skipped while the same effect started less than 0.2 s ago.
    void PlaySFXOnce(const std::string& key);
    void StopSFX(const std::string& key);
    void StopAllSFX();
    bool IsPlayingSFX(const std::string& key) const;

    void ChangeBGM(const std::string& key, bool isSmooth = true, bool isLoop = true);
    // True while music plays whose clip name contains key.
    bool IsPlayingBGM(const std::string& key) const;
    void StopBGM();

    // Store and apply the player's volumes.
    void ChangeBGMVolume(float volume);
    void ChangeSFXVolume(float volume);
    float GetBGMVolume() const;
    float GetSFXVolume() const;
    bool IsOnBGM() const;
    bool IsOnSFX() const;

    void OnAdsStartSound() override;
    void OnAdsEndSound() override;

    void AddSoundTable(const std::string& id, SoundResourceTable* soundResourceTable);
    void RemoveSoundTable(const std::string& id);
    SoundResourceTable* FindSoundTable(const std::string& id) const;
    const SoundResource* GetSFXResource(const std::string& key) const;
    const SoundResource* GetBGMResource(const std::string& key) const;

    // For the settings screen and tests; sources destroyed from outside read as null or are left out.
    engine::AudioSource* BgmSource() const { return bgmSource.Get(); }
    std::vector<engine::AudioSource*> SfxSourceList() const;
    bool IsBgmChanging() const { return isBgmChanging; }
    bool IsAdsSilenced() const { return isAdsSilenced; }

    void OnEnable() override;
    void Update() override;

private:
    engine::AudioSource* GetEmptySource() const;
    // Volumes reach the sources through these, so nothing is heard while an ad plays.
    void SetBgmSourceVolume(float volume);
    void SetSfxSourceVolume(engine::AudioSource& source, float volume);
    void FinishBgmChange(float storedVolume);

    std::vector<std::pair<std::string, engine::Ref<SoundResourceTable>>> soundResourceTableList;
    // The sources are components beside this one; Refs, since anything may remove them.
    engine::Ref<engine::AudioSource> bgmSource;
    std::vector<engine::Ref<engine::AudioSource>> sfxSourceList;
    // Made once: the pool never grows, even if the manager is enabled again.
    bool sourcesMade = false;
    engine::AudioClipPtr changeBgmClip;
    bool isBgmChanging = false;
    float startTime = 0;
    bool isAdsSilenced = false;
};

} // namespace Korvel
