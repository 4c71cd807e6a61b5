#pragma once
// Our sounds, synthesised from the definitions in data/sounds/ (one file a sound, named by its key) and
// kept for the whole run. A sound whose definition is missing or broken is reported once, with the
// file name, and a silent clip of the same name stands in: the game goes on without that sound.
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/world/World.h"

namespace engine {

// A world module.
class SoundLibrary : public WorldModule {
public:
    // The current world's sounds.
    static SoundLibrary& Instance() { return World::Current().Get<SoundLibrary>(); }

    // Folder under the content root ("sounds" by default); forgets every clip made so far.
    void SetFolder(std::string folder);
    const std::string& folder() const { return folder_; }

    // The clip named name, synthesised on first use.
    AudioClipPtr Get(const std::string& name);
    // Synthesises every definition of the folder now; returns how many could not be read.
    int LoadAll();
    // Names of the definitions in the folder, sorted.
    std::vector<std::string> DefinitionNames() const;
    void Clear() { clips_.clear(); }

private:
    friend class World;
    explicit SoundLibrary(World&) {}
    AudioClipPtr Load(const std::string& name);

    std::string folder_ = "sounds";
    std::map<std::string, AudioClipPtr> clips_;
    int failures_ = 0;
};

} // namespace engine
