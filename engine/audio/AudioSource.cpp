/*
 * Plays a clip for a component by editing a voice that the mixer reaches through a raw pointer.
 * The constructors register that voice and the destructor takes it out again. Playback calls set
 * the voice's flags and position; from there the mixer moves the position forward and ends
 * playback when a non-looping clip runs out, which the getters then report. Enabling the component
 * may start the clip, and disabling it stops and rewinds.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioOutput.h"

namespace engine {

AudioSource::AudioSource() : mixer_(AudioOutput::Instance().Mixer()) {
    mixer_->Register(&voice_);
}

AudioSource::AudioSource(const AudioSource& other)
    : Component(other), playOnAwake(other.playOnAwake), mixer_(other.mixer_) {
    {
        // The other voice is already registered, so the device thread may be moving it during the
        // copy. The lock must end before Register, which takes the same non-recursive mutex.
        std::lock_guard lock(mixer_->mutex());
        voice_ = other.voice_;
        // A copy is a new source: it starts silent.
        voice_.playing = false;
        voice_.paused = false;
        voice_.position = 0;
    }
    mixer_->Register(&voice_);
}

AudioSource::~AudioSource() {
    // Must come before voice_ is destroyed; the lock inside makes it wait for a mix that is still
    // using the voice.
    mixer_->Unregister(&voice_);
}

AudioClipPtr AudioSource::clip() const {
    std::lock_guard lock(mixer_->mutex());
    return voice_.clip;
}

void AudioSource::SetClip(AudioClipPtr clip) {
    // The old clip is released outside the lock: freeing a long clip must not stall the device thread.
    AudioClipPtr old;
    {
        std::lock_guard lock(mixer_->mutex());
        old = std::move(voice_.clip);
        voice_.clip = std::move(clip);
        voice_.playing = false;
        voice_.paused = false;
        voice_.position = 0;
    }
}

float AudioSource::volume() const {
    std::lock_guard lock(mixer_->mutex());
    return voice_.volume;
}

void AudioSource::SetVolume(float volume) {
    // NaN passes through a clamp; on the device it would turn the whole mix into NaN.
    if (std::isnan(volume)) return;
    std::lock_guard lock(mixer_->mutex());
    voice_.volume = std::clamp(volume, 0.0f, 1.0f);
}

float AudioSource::pitch() const {
    std::lock_guard lock(mixer_->mutex());
    return voice_.pitch;
}

void AudioSource::SetPitch(float pitch) {
    if (std::isnan(pitch)) return;
    std::lock_guard lock(mixer_->mutex());
    // Pitch 0 holds the position still while the voice goes on counting as playing.
    voice_.pitch = std::clamp(pitch, 0.0f, 3.0f);
}

bool AudioSource::loop() const {
    std::lock_guard lock(mixer_->mutex());
    return voice_.loop;
}

void AudioSource::SetLoop(bool loop) {
    std::lock_guard lock(mixer_->mutex());
    voice_.loop = loop;
}

bool AudioSource::mute() const {
    std::lock_guard lock(mixer_->mutex());
    return voice_.mute;
}

void AudioSource::SetMute(bool mute) {
    std::lock_guard lock(mixer_->mutex());
    voice_.mute = mute;
}

float AudioSource::time() const {
    std::lock_guard lock(mixer_->mutex());
    if (!voice_.clip) return 0;
    return static_cast<float>(voice_.position / voice_.clip->frequency());
}

void AudioSource::SetTime(float seconds) {
    // A NaN position would index the clip anywhere once the device mixes it.
    if (std::isnan(seconds)) return;
    std::lock_guard lock(mixer_->mutex());
    if (!voice_.clip) return;
    double frames = static_cast<double>(voice_.clip->samples());
    // Stops at the last frame: with 100 frames the highest position is 99. The inner max keeps the
    // upper bound at 0 for an empty clip, as clamp needs its bounds in order.
    voice_.position =
        std::clamp(static_cast<double>(seconds) * voice_.clip->frequency(), 0.0, std::max(0.0, frames - 1));
}

size_t AudioSource::timeSamples() const {
    std::lock_guard lock(mixer_->mutex());
    return static_cast<size_t>(voice_.position);
}

bool AudioSource::isPlaying() const {
    std::lock_guard lock(mixer_->mutex());
    return voice_.playing && !voice_.paused;
}

void AudioSource::Play() {
    std::lock_guard lock(mixer_->mutex());
    if (!voice_.clip) return;
    voice_.position = 0;
    voice_.paused = false;
    voice_.playing = voice_.clip->samples() > 0;
    // Lets the next Mix report this clip as an onset.
    voice_.started = voice_.playing;
}

void AudioSource::Stop() {
    std::lock_guard lock(mixer_->mutex());
    voice_.playing = false;
    voice_.paused = false;
    voice_.position = 0;
}

void AudioSource::Pause() {
    std::lock_guard lock(mixer_->mutex());
    if (voice_.playing) voice_.paused = true;
}

void AudioSource::UnPause() {
    std::lock_guard lock(mixer_->mutex());
    voice_.paused = false;
}

void AudioSource::OnEnable() {
    // Play rewinds, so enabling again starts from the first frame.
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

} // namespace engine
