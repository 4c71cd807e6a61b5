#include "engine/audio/detail/SdlAudioDevice.h"

#include <SDL.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {
// The sound libraries below SDL (ALSA's above all) print their own lines on standard error while a
// device is looked for; a machine without a sound card would show a screen of them. Failure comes
// back through SDL_GetError, so nothing is lost.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};
} // namespace

common::Result<std::unique_ptr<SdlAudioDevice>> SdlAudioDevice::Open(std::shared_ptr<AudioMixer> mixer) {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return common::Fail(std::string("SDL audio did not start: ") + SDL_GetError());
    auto device = std::make_unique<SdlAudioDevice>();
    device->mixer_ = std::move(mixer);
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kOutputChannels;
    // 512 frames, about 11 ms: short enough for a jump to sound with the touch.
    want.samples = 512;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = device->mixer_.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants.
    device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->device_ == 0) {
        common::Error error = common::Fail(std::string("no audio output device: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return error;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    device->name_ = std::string("SDL ") + (driver ? driver : "audio");
    device->mixer_->SetDeviceDriven(true);
    SDL_PauseAudioDevice(device->device_, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ != 0) {
        // Closing waits for a running callback, so the mixer is never used after this.
        SDL_CloseAudioDevice(device_);
        mixer_->SetDeviceDriven(false);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioDevice::Callback(void* user, unsigned char* stream, int bytes) {
    auto* mixer = static_cast<AudioMixer*>(user);
    int frames = bytes / static_cast<int>(sizeof(float) * AudioMixer::kOutputChannels);
    mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

} // namespace engine
