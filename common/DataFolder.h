#pragma once
// The installation's read-only data folder (content, deployment settings, the server's shipped
// settings and rules), wherever the programs run from: an installed copy, the build tree, or a
// folder the user names.
#include <filesystem>
#include <string>

#include "common/Result.h"

namespace common {

// The places looked in, first to last.
struct DataFolderPlaces {
    std::string overrideVariable; // its value, when set, is the only place looked in
    std::string overrideValue;
    std::filesystem::path installed;  // share/<name> beside the program's bin/ folder
    std::filesystem::path sourceTree; // the data/ folder the program was built from; empty when installed
};

// The first place that holds `marker` (a file every data folder has, relative to the folder). A
// folder named by the override variable is taken or refused as it stands: a user who set it wants
// that folder, not a quiet fall-back to another. The error is one line naming every place looked in.
Result<std::filesystem::path> FindDataFolder(const DataFolderPlaces& places,
                                             const std::filesystem::path& marker);

// The places of a program in `programFolder`: $TUMBRA_CONTENT_DIR, <programFolder>/../share/tumbra,
// and the source tree only when the program is one of the build tree's. An installed copy that
// lost its data says so instead of quietly reading the checkout it was built from.
DataFolderPlaces DataFolderPlacesFor(const std::filesystem::path& programFolder);
// The running program's places.
DataFolderPlaces InstalledDataFolderPlaces();
Result<std::filesystem::path> FindDataFolder(const std::filesystem::path& marker);

// The folder of the running program (/proc/self/exe); empty when it cannot be read.
std::filesystem::path ProgramFolder();

} // namespace common
