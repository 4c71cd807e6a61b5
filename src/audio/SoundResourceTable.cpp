/*
 * Loads a table of sounds from JSON and offers it by key. LoadFromData checks the file and fills
 * the two resource vectors; Awake then builds the lookup maps from them and registers the table
 * with the sound manager. The two Get methods read only the maps, so a load shows in lookups only
 * once Awake has run after it. OnDestroy takes the registrations back.
 */
#include "audio/SoundResourceTable.h"

#include "audio/GlobalSoundManager.h"
#include "core/GlobalManagerTable.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

namespace Korvel {

namespace {

// Clears the map before filling it, so pointers handed out earlier by the Get methods end here.
// Each entry is a copy, and later changes to the vector do not reach it.
void BuildList(const std::vector<SoundResource>& resources,
               std::unordered_map<std::string, SoundResource>& list, const std::string& kind) {
    list.clear();
    for (const SoundResource& r : resources) {
        // A key twice is a content mistake: the first entry keeps its place, the table stays usable.
        if (!list.emplace(r.key, r).second)
            engine::Log::Error("Sound table: the " + kind + " key \"" + r.key +
                               "\" appears twice; the first is kept");
    }
}

// Reads one list into out, or returns false with the reason in error. It stops at the first bad
// entry and may leave earlier ones in out, so callers pass a scratch vector.
bool ReadResources(const nlohmann::json& j, const char* field, const std::filesystem::path& file,
                   std::vector<SoundResource>& out, std::string& error) {
    out.clear();
    // A missing field counts as an empty list, so a table may hold only effects or only music.
    if (!j.contains(field)) return true;
    const nlohmann::json& list = j.at(field);
    if (!list.is_array()) {
        error = engine::Resources::FieldError(file, field, "must be a list");
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& e = list[i];
        // Names the entry in messages: the third effect gives "sfxResources[2]", and a bad key
        // there is reported as "sfxResources[2].key".
        std::string at = std::string(field) + "[" + std::to_string(i) + "]";
        // The order matters: each test makes the next one valid, since reading a key that is
        // absent or not text would throw.
        if (!e.is_object() || !e.contains("key") || !e.at("key").is_string() ||
            e.at("key").get<std::string>().empty()) {
            error = engine::Resources::FieldError(file, at + ".key", "must be a non-empty text");
            return false;
        }
        SoundResource r;
        r.key = e.at("key").get<std::string>();
        // Without a volume the entry keeps the default 1.0; 0 and 1 are both accepted, while 1.5
        // rejects the whole file.
        if (e.contains("volume")) {
            if (!e.at("volume").is_number() || e.at("volume").get<double>() < 0 ||
                e.at("volume").get<double>() > 1) {
                error = engine::Resources::FieldError(file, at + ".volume", "must be a number from 0 to 1");
                return false;
            }
            r.volume = e.at("volume").get<float>();
        }
        out.push_back(std::move(r));
    }
    return true;
}

} // namespace

SoundResourceTable::SoundResourceTable(const std::string& tableResource) {
    LoadFromData(tableResource);
}

bool SoundResourceTable::LoadFromData(const std::string& tableResource) {
    auto j = engine::Resources::LoadJson(tableResource);
    // Used only to name the file in error messages.
    std::filesystem::path file = engine::Resources::Resolve(tableResource, ".json");
    if (!j) {
        engine::Log::Error("Sound table not loaded: " + j.Error().message);
        return false;
    }
    // Stays empty when the field is absent, which keeps the table unregistered. An empty list is
    // different: Awake then builds the maps but registers no id.
    std::optional<std::vector<std::string>> ids;
    if (j->contains("soundFolderArray")) {
        const nlohmann::json& a = j->at("soundFolderArray");
        bool ok = a.is_array();
        for (const nlohmann::json& id : a)
            if (!id.is_string()) ok = false;
        if (!ok) {
            engine::Log::Error(
                "Sound table not loaded: " +
                engine::Resources::FieldError(file, "soundFolderArray", "must be a list of texts"));
            return false;
        }
        ids = a.get<std::vector<std::string>>();
    }
    // Everything is read into locals and moved to the members at the end, so a failure on the way
    // leaves the table unchanged.
    std::vector<SoundResource> sfx, bgm;
    std::string error;
    if (!ReadResources(*j, "sfxResources", file, sfx, error) ||
        !ReadResources(*j, "bgmResources", file, bgm, error)) {
        engine::Log::Error("Sound table not loaded: " + error);
        return false;
    }
    auto& library = engine::SoundLibrary::Instance();
    for (SoundResource& r : sfx)
        r.audio = library.Get(r.key);
    for (SoundResource& r : bgm)
        r.audio = library.Get(r.key);
    soundFolderArray = std::move(ids);
    sfxResources = std::move(sfx);
    bgmResources = std::move(bgm);
    return true;
}

// Null for an unknown key. The pointer leads into the map and lasts until the map is rebuilt or
// the table is destroyed.
const SoundResource* SoundResourceTable::GetSFXResource(const std::string& key) const {
    auto it = sfxList.find(key);
    return it == sfxList.end() ? nullptr : &it->second;
}

const SoundResource* SoundResourceTable::GetBGMResource(const std::string& key) const {
    auto it = bgmList.find(key);
    return it == bgmList.end() ? nullptr : &it->second;
}

void SoundResourceTable::Awake() {
    if (!soundFolderArray) return;
    BuildList(sfxResources, sfxList, "effect");
    BuildList(bgmResources, bgmList, "music");
    // The maps are ready before registration, so the manager can use the table at once. Without a
    // manager the table still answers direct lookups.
    GlobalSoundManager* manager = GlobalManagerTable::SoundManager();
    if (!manager) return;
    for (const std::string& id : *soundFolderArray)
        manager->AddSoundTable(id, this);
}

void SoundResourceTable::OnDestroy() {
    if (!soundFolderArray) return;
    GlobalSoundManager* manager = GlobalManagerTable::SoundManager();
    if (!manager) return;
    // Only our own registrations: an id another table holds stays with that table.
    for (const std::string& id : *soundFolderArray)
        if (manager->FindSoundTable(id) == this) manager->RemoveSoundTable(id);
}

} // namespace Korvel
