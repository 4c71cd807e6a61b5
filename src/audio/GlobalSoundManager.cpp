#include "audio/GlobalSoundManager.h"

#include <algorithm>

#include "audio/SoundResourceTable.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace Korvel {

namespace {
// PlaySFXOnce treats an effect younger than this as the same sound still starting.
constexpr float kOnceWindow = 0.2f;

bool ClipNamed(const engine::AudioSource& s, const std::string& name) {
    engine::AudioClipPtr clip = s.clip();
    return clip && clip->name() == name;
}
} // namespace

GlobalSoundManager::GlobalSoundManager(const GlobalSoundManager& other)
    : Component(other), maxVolumeBGM(other.maxVolumeBGM), maxVolumeSFX(other.maxVolumeSFX),
      audioSourceCount(other.audioSourceCount), changingSpeed(other.changingSpeed) {}

void GlobalSoundManager::OnEnable() {
    if (sourcesMade) return;
    sourcesMade = true;
    auto& prefs = engine::Preferences::Instance();
    bgmSource = &gameObject().AddComponent<engine::AudioSource>();
    bgmSource->playOnAwake = false;
    bgmSource->SetLoop(true);
    SetBgmSourceVolume(GetBGMVolume());
    // The stored effect volume, else 1 (not maxVolumeSFX).
    float sfxVolume = prefs.HasKey(KeyVolumeSfx) ? prefs.GetFloat(KeyVolumeSfx, 1.0f) : 1.0f;
    sfxSourceList.reserve(static_cast<size_t>(std::max(0, audioSourceCount)));
    for (int i = 0; i < audioSourceCount; ++i) {
        auto& source = gameObject().AddComponent<engine::AudioSource>();
        source.playOnAwake = false;
        SetSfxSourceVolume(source, sfxVolume);
        sfxSourceList.emplace_back(&source);
    }
}

// ---- effects ----

std::vector<engine::AudioSource*> GlobalSoundManager::SfxSourceList() const {
    std::vector<engine::AudioSource*> out;
    out.reserve(sfxSourceList.size());
    for (const auto& ref : sfxSourceList)
        if (engine::AudioSource* s = ref.Get()) out.push_back(s);
    return out;
}

engine::AudioSource* GlobalSoundManager::GetEmptySource() const {
    for (const auto& ref : sfxSourceList)
        if (engine::AudioSource* s = ref.Get(); s && !s->isPlaying()) return s;
    // All busy: cut off the effect nearest its end. A looping effect is never cut off.
    engine::AudioSource* best = nullptr;
    float bestFraction = 0;
    for (const auto& ref : sfxSourceList) {
        engine::AudioSource* s = ref.Get();
        if (!s || s->loop()) continue;
        engine::AudioClipPtr clip = s->clip();
        float length = clip ? clip->length() : 0.0f;
        float fraction = length > 0 ? s->time() / length : 0.0f;
        if (fraction > bestFraction) {
            best = s;
            bestFraction = fraction;
        }
    }
    if (best) return best;
    for (const auto& ref : sfxSourceList)
        if (engine::AudioSource* s = ref.Get(); s && !s->loop()) return s;
    return nullptr;
}

engine::AudioSource* GlobalSoundManager::PlaySFX(const std::string& key, float pitch, bool loop,
                                                 float volume) {
    const SoundResource* resource = GetSFXResource(key);
    if (!resource) return nullptr;
    engine::AudioSource* source = GetEmptySource();
    if (!source) return nullptr;
    source->SetPitch(pitch);
    source->SetLoop(loop);
    source->SetClip(resource->audio);
    // The resource's own volume is for music only.
    SetSfxSourceVolume(*source, GetSFXVolume() * volume);
    source->Play();
    return source;
}

void GlobalSoundManager::PlaySFXOnce(const std::string& key) {
    for (const auto& ref : sfxSourceList)
        if (engine::AudioSource* s = ref.Get();
            s && ClipNamed(*s, key) && s->isPlaying() && s->time() < kOnceWindow)
            return;
    PlaySFX(key, 1.0f, false, 1.0f);
}

void GlobalSoundManager::StopSFX(const std::string& key) {
    const SoundResource* resource = GetSFXResource(key);
    if (!resource || !resource->audio) return;
    for (const auto& ref : sfxSourceList)
        if (engine::AudioSource* s = ref.Get(); s && ClipNamed(*s, resource->audio->name())) s->Stop();
}

void GlobalSoundManager::StopAllSFX() {
    for (const auto& ref : sfxSourceList) {
        if (engine::AudioSource* s = ref.Get()) {
            s->Stop();
            s->SetClip(nullptr);
        }
    }
}

bool GlobalSoundManager::IsPlayingSFX(const std::string& key) const {
    const SoundResource* resource = GetSFXResource(key);
    if (!resource || !resource->audio) return false;
    for (const auto& ref : sfxSourceList)
        if (engine::AudioSource* s = ref.Get(); s && ClipNamed(*s, resource->audio->name()) && s->isPlaying())
            return true;
    return false;
}

// ---- music ----

void GlobalSoundManager::ChangeBGM(const std::string& key, bool isSmooth, bool isLoop) {
    const SoundResource* resource = GetBGMResource(key);
    if (!resource) {
        engine::Log::Error("Bgm clip sound is null");
        return;
    }
    if (!bgmSource) {
        engine::Log::Warning("ChangeBGM without a music source (the sound manager was never enabled): " +
                             key);
        return;
    }
    engine::AudioClipPtr current = bgmSource->clip();
    // During a fade the tune still playing is the old one. Asking for it again (the fever ends before
    // its music came in) stops the fade, rather than let the abandoned tune start afterwards. Asking
    // for the tune already fading in is an ordinary change: a smooth one starts the fade again from
    // the stored volume, one that is not smooth starts the tune at once.
    if (isBgmChanging) {
        if (resource->audio && resource->audio == current) {
            isBgmChanging = false;
            changeBgmClip = current;
            bgmSource->SetLoop(isLoop);
            SetBgmSourceVolume(std::min(GetBGMVolume(), maxVolumeBGM));
            return;
        }
    } else if (resource->audio && resource->audio == current) {
        return; // the music is not restarted
    }
    bgmSource->SetLoop(isLoop);
    // The resource's volume scaled by the player's: music switched off in the settings stays off.
    SetBgmSourceVolume(resource->volume * GetBGMVolume());
    if (!resource->audio) {
        // A tune already on its way in keeps its place: a resource without a clip must not leave the
        // music silent at the end of the fade.
        engine::Log::Error("changeBgmClip is null");
        return;
    }
    changeBgmClip = resource->audio;
    if (!isSmooth) {
        isBgmChanging = false;
        bgmSource->SetClip(changeBgmClip);
        bgmSource->Play();
        return;
    }
    // The old music keeps playing while it fades.
    startTime = static_cast<float>(engine::Time::realtimeSinceStartup());
    isBgmChanging = true;
}

void GlobalSoundManager::Update() {
    if (!isBgmChanging || !bgmSource) return;
    // Real time: the fade goes on while the game is paused.
    float t = (static_cast<float>(engine::Time::realtimeSinceStartup()) - startTime) * changingSpeed;
    if (changingSpeed <= 0) t = 2.0f; // a fade that could never end changes at once
    float v = GetBGMVolume();
    SetBgmSourceVolume(v + std::clamp(t, 0.0f, 1.0f) * (0.0f - v));
    if (t > 1.0f) FinishBgmChange(v);
}

void GlobalSoundManager::FinishBgmChange(float storedVolume) {
    isBgmChanging = false;
    // The new music starts at full volume, without a fade-in.
    SetBgmSourceVolume(std::min(storedVolume, maxVolumeBGM));
    bgmSource->SetClip(changeBgmClip);
    bgmSource->Play();
}

bool GlobalSoundManager::IsPlayingBGM(const std::string& key) const {
    if (!bgmSource || !bgmSource->isPlaying()) return false;
    engine::AudioClipPtr clip = bgmSource->clip();
    return clip && clip->name().find(key) != std::string::npos;
}

void GlobalSoundManager::StopBGM() {
    if (!bgmSource) return;
    // A pending change is dropped too, or the fade's end would start the music again.
    isBgmChanging = false;
    bgmSource->Stop();
    bgmSource->SetClip(nullptr);
}

// ---- volumes ----

float GlobalSoundManager::GetBGMVolume() const {
    auto& prefs = engine::Preferences::Instance();
    return prefs.HasKey(KeyVolumeBGM) ? prefs.GetFloat(KeyVolumeBGM, maxVolumeBGM) : maxVolumeBGM;
}

float GlobalSoundManager::GetSFXVolume() const {
    auto& prefs = engine::Preferences::Instance();
    return prefs.HasKey(KeyVolumeSfx) ? prefs.GetFloat(KeyVolumeSfx, maxVolumeSFX) : maxVolumeSFX;
}

bool GlobalSoundManager::IsOnBGM() const {
    return GetBGMVolume() > 0;
}
bool GlobalSoundManager::IsOnSFX() const {
    return GetSFXVolume() > 0;
}

void GlobalSoundManager::ChangeBGMVolume(float volume) {
    engine::Preferences::Instance().SetFloat(KeyVolumeBGM, volume);
    SetBgmSourceVolume(volume);
}

void GlobalSoundManager::ChangeSFXVolume(float volume) {
    engine::Preferences::Instance().SetFloat(KeyVolumeSfx, volume);
    for (const auto& ref : sfxSourceList)
        if (engine::AudioSource* s = ref.Get()) SetSfxSourceVolume(*s, volume);
}

void GlobalSoundManager::SetBgmSourceVolume(float volume) {
    if (bgmSource) bgmSource->SetVolume(isAdsSilenced ? 0.0f : volume);
}

void GlobalSoundManager::SetSfxSourceVolume(engine::AudioSource& source, float volume) {
    source.SetVolume(isAdsSilenced ? 0.0f : volume);
}

void GlobalSoundManager::OnAdsStartSound() {
    // Nothing is stored: the player's volumes come back when the ad ends.
    isAdsSilenced = true;
    SetBgmSourceVolume(0.0f);
    for (const auto& ref : sfxSourceList)
        if (engine::AudioSource* s = ref.Get()) SetSfxSourceVolume(*s, 0.0f);
}

void GlobalSoundManager::OnAdsEndSound() {
    isAdsSilenced = false;
    ChangeBGMVolume(GetBGMVolume());
    ChangeSFXVolume(GetSFXVolume());
}

// ---- tables ----

void GlobalSoundManager::AddSoundTable(const std::string& id, SoundResourceTable* soundResourceTable) {
    if (id.empty() || !soundResourceTable) return;
    // A table destroyed without unregistering must not block its id for ever.
    std::erase_if(soundResourceTableList, [](const auto& entry) { return !entry.second; });
    if (FindSoundTable(id)) return;
    soundResourceTableList.emplace_back(id, engine::Ref<SoundResourceTable>(soundResourceTable));
}

void GlobalSoundManager::RemoveSoundTable(const std::string& id) {
    if (id.empty()) return;
    std::erase_if(soundResourceTableList, [&](const auto& entry) { return entry.first == id; });
}

SoundResourceTable* GlobalSoundManager::FindSoundTable(const std::string& id) const {
    for (const auto& [tableId, table] : soundResourceTableList)
        if (tableId == id) return table.Get();
    return nullptr;
}

const SoundResource* GlobalSoundManager::GetSFXResource(const std::string& key) const {
    for (const auto& entry : soundResourceTableList)
        if (SoundResourceTable* table = entry.second.Get())
            if (const SoundResource* r = table->GetSFXResource(key)) return r;
    return nullptr;
}

const SoundResource* GlobalSoundManager::GetBGMResource(const std::string& key) const {
    for (const auto& entry : soundResourceTableList)
        if (SoundResourceTable* table = entry.second.Get())
            if (const SoundResource* r = table->GetBGMResource(key)) return r;
    return nullptr;
}

} // namespace Korvel
