#pragma once
// A scene's sounds by key, registered with the sound manager under each of its ids at its first
// activation and unregistered when it is destroyed.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/SoundResource.h"
#include "engine/scene/Component.h"

namespace Korvel {

class SoundResourceTable : public engine::Component {
    TUMBRA_COMPONENT(SoundResourceTable)
public:
    SoundResourceTable() = default;
    // Filled from a table file of the content folder (see LoadFromData) before its first activation.
    explicit SoundResourceTable(const std::string& tableResource);

    // Reads {"soundFolderArray": [...], "sfxResources": [{"key", "volume"}], "bgmResources": [...]};
    // the clips are our synthesised sounds of the same names. A missing or broken file is logged with
    // its name and leaves the table as it was.
    bool LoadFromData(const std::string& tableResource);

    const SoundResource* GetSFXResource(const std::string& key) const;
    const SoundResource* GetBGMResource(const std::string& key) const;

    void Awake() override;
    void OnDestroy() override;

    // Absent: the table registers nowhere and builds no maps.
    std::optional<std::vector<std::string>> soundFolderArray;
    std::vector<SoundResource> sfxResources;
    std::vector<SoundResource> bgmResources;
    std::unordered_map<std::string, SoundResource> sfxList;
    std::unordered_map<std::string, SoundResource> bgmList;
};

} // namespace Korvel
