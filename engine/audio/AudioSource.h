#pragma once
// A component that plays one clip at a time through the mixer: volume, pitch, loop, mute, playback time.
// Settings are kept under the mixer's lock because the device thread reads them while it mixes.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/detail/AudioMixer.h"
#include "engine/audio/detail/AudioVoice.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource : public Component {
    TUMBRA_COMPONENT(AudioSource)
public:
    AudioSource();
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    AudioClipPtr clip() const;
    // A new clip stops what was playing and rewinds.
    void SetClip(AudioClipPtr clip);
    float volume() const;
    void SetVolume(float volume); // clamped to 0..1
    float pitch() const;
    void SetPitch(float pitch); // clamped to 0..3
    bool loop() const;
    void SetLoop(bool loop);
    bool mute() const;
    void SetMute(bool mute);

    // Playback position in seconds of the clip.
    float time() const;
    void SetTime(float seconds);
    size_t timeSamples() const;
    // True from Play until Stop or the clip's end (a non-looping clip); false while paused.
    bool isPlaying() const;

    // From the start of the clip.
    void Play();
    void Stop();
    void Pause();
    void UnPause();

    // Starts the clip when the component is enabled.
    bool playOnAwake = false;

    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<AudioMixer> mixer_;
    AudioVoice voice_;
};

} // namespace engine
