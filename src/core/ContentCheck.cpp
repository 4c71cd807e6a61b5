#include "core/ContentCheck.h"

#include <algorithm>

#include "core/AIConfigData.h"
#include "core/GameConfigData.h"
#include "core/PlayerConfigData.h"
#include "engine/log/Log.h"
#include "util/ConfigAsset.h"
#include "util/ForbiddenWords.h"
#include "util/GlobalConfigData.h"

namespace Korvel {

namespace {
// Each line of a failure is a problem of its own (a malformed asset lists each bad field).
void AddProblems(const common::Error& error, std::vector<std::string>& problems) {
    for (size_t start = 0; start <= error.message.size();) {
        const size_t end = std::min(error.message.find('\n', start), error.message.size());
        problems.push_back(error.message.substr(start, end - start));
        start = end + 1;
    }
}

template <class T> void CheckAsset(std::vector<std::string>& problems) {
    if (auto asset = ConfigAsset<T>::Load(std::string("Data/") + T::FullTypeName); !asset)
        AddProblems(asset.Error(), problems);
}
} // namespace

std::vector<std::string> CheckContent() {
    std::vector<std::string> problems;
    // First, so that the lines below already follow the settings; the kept settings are cleared once
    // when the app starts in any case.
    if (common::Status settings = GlobalConfigData::Reload(); !settings)
        AddProblems(settings.Error(), problems);
    CheckAsset<Tumbra::GameConfigData>(problems);
    CheckAsset<Tumbra::PlayerConfigData>(problems);
    CheckAsset<Tumbra::AIConfigData>(problems);
    ForbiddenWords::LoadFile(ForbiddenWords::ShippedFile(), &problems);
    // The loaders said each problem once already, possibly before this check; the list is said again
    // here in one place, where the reason the game stops is read.
    for (const auto& problem : problems)
        engine::Log::Error("Content: " + problem);
    if (!problems.empty())
        engine::Log::Error("The game cannot start: " + std::to_string(problems.size()) +
                           " content problem(s), listed above");
    return problems;
}

} // namespace Korvel
