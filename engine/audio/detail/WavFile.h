#pragma once
// Writes a clip as a 16-bit PCM WAV file, to listen to our sounds outside the game.
#include <filesystem>
#include <string>

#include "common/Result.h"
#include "engine/audio/AudioClip.h"

namespace engine {

common::Status WriteWav(const AudioClip& clip, const std::filesystem::path& file);

} // namespace engine
