/*
 * Finds the data folder by testing candidate folders for a marker file, giving back the first
 * match or a one-line error. The lookup that takes only a marker chains the steps: the
 * executable's path gives the program folder, that gives the candidates, and these are probed in
 * order. Nothing is cached, so a later call reads the environment and the disk again.
 */
#include "common/DataFolder.h"

#include <cstdlib>
#include <system_error>

namespace common {

namespace fs = std::filesystem;

namespace {

// An empty folder is refused first, because joined with the marker it would be looked up in the
// working directory. With the error code, a file system failure counts as not held instead of
// throwing.
bool Holds(const fs::path& folder, const fs::path& marker) {
    std::error_code ec;
    return !folder.empty() && fs::is_regular_file(folder / marker, ec);
}

} // namespace

Result<fs::path> FindDataFolder(const DataFolderPlaces& places, const fs::path& marker) {
    // A variable set to an empty string counts as unset.
    if (!places.overrideValue.empty()) {
        fs::path chosen = places.overrideValue;
        if (Holds(chosen, marker)) return chosen;
        return Fail(places.overrideVariable + "=" + chosen.string() + " is not a data folder: it holds no " +
                    marker.string());
    }
    std::string looked;
    for (const fs::path& place : {places.installed, places.sourceTree}) {
        if (Holds(place, marker)) return place.lexically_normal();
        if (!place.empty()) looked += (looked.empty() ? "" : " or ") + place.lexically_normal().string();
    }
    return Fail("no data folder (no " + marker.string() + " in " + (looked.empty() ? "any place" : looked) +
                "); set " + places.overrideVariable + " to the folder that holds it");
}

DataFolderPlaces DataFolderPlacesFor(const fs::path& programFolder) {
    DataFolderPlaces places;
    places.overrideVariable = "TUMBRA_CONTENT_DIR";
    if (const char* value = std::getenv("TUMBRA_CONTENT_DIR"); value) places.overrideValue = value;
    if (programFolder.empty()) return places;
    places.installed = programFolder.parent_path() / "share" / "tumbra";
    std::error_code ec;
    // Compares the folders on disk, not their spelling, so a symlinked path matches too.
    if (fs::equivalent(programFolder, TUMBRA_BUILD_PROGRAM_DIR, ec))
        places.sourceTree = TUMBRA_SOURCE_DATA_DIR;
    return places;
}

DataFolderPlaces InstalledDataFolderPlaces() {
    return DataFolderPlacesFor(ProgramFolder());
}

Result<fs::path> FindDataFolder(const fs::path& marker) {
    return FindDataFolder(InstalledDataFolderPlaces(), marker);
}

fs::path ProgramFolder() {
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : program.parent_path();
}

} // namespace common
