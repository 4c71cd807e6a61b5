/*
 * Turns sound names into clips and caches them by name. Get answers from the cache or calls Load,
 * which checks the name, reads the JSON file, parses it into a definition and hands that to the
 * synthesizer. A step that fails in Load logs the reason, raises the failure count and yields a
 * silent clip, so callers need no error path of their own.
 */
#include "engine/audio/SoundLibrary.h"

#include <algorithm>

#include "engine/audio/detail/SoundDefinition.h"
#include "engine/audio/detail/Synthesizer.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {
// Names come from content files; only plain names may become file names.
bool IsPlainName(const std::string& name) {
    // Dots and slashes fail the test below, so a name such as "../x" cannot lead out of the sound
    // folder.
    if (name.empty() || name.size() > 100) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}
} // namespace

void SoundLibrary::SetFolder(std::string folder) {
    folder_ = std::move(folder);
    // The cache key is the name alone, so clips from the old folder would otherwise answer for the
    // new one.
    clips_.clear();
}

AudioClipPtr SoundLibrary::Get(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    AudioClipPtr clip = Load(name);
    clips_.emplace(name, clip);
    return clip;
}

AudioClipPtr SoundLibrary::Load(const std::string& name) {
    if (!IsPlainName(name)) {
        ++failures_;
        Log::Error(
            "Sound \"" + name +
            "\" has no valid definition name (letters, digits, _ and - only); a silent clip stands in");
        return AudioClip::Silent(name);
    }
    std::filesystem::path file = Resources::Resolve(folder_ + "/" + name, ".json");
    auto json = Resources::LoadJsonFile(file);
    if (!json) {
        ++failures_;
        if (json.Error().code == Resources::kMissing)
            Log::Error("Sound definition missing: " + file.string() + "; a silent clip stands in for \"" +
                       name + "\"");
        else
            Log::Error("Sound definition unreadable: " + json.Error().message +
                       "; a silent clip stands in for \"" + name + "\"");
        return AudioClip::Silent(name);
    }
    auto def = ParseSoundDefinition(name, *json, file);
    if (!def) {
        ++failures_;
        Log::Error("Sound definition broken: " + def.Error().message + "; a silent clip stands in for \"" +
                   name + "\"");
        return AudioClip::Silent(name);
    }
    return Synthesize(*def);
}

std::vector<std::string> SoundLibrary::DefinitionNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::path dir = Resources::Resolve(folder_);
    // The error_code forms do not throw: a folder that cannot be opened gives an empty list.
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            names.push_back(it->path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

int SoundLibrary::LoadAll() {
    int before = failures_;
    for (const std::string& name : DefinitionNames())
        Get(name);
    // failures_ is a running total, so the difference covers this call alone. Sounds already
    // cached add nothing, even silent ones.
    return failures_ - before;
}

} // namespace engine
