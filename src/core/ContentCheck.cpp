#include "core/ContentCheck.h"

#include "core/AIConfigData.h"
#include "core/GameConfigData.h"
#include "core/PlayerConfigData.h"
#include "engine/log/Log.h"
#include "util/ConfigAsset.h"
#include "util/ForbiddenWords.h"
#include "util/GlobalConfigData.h"

namespace Korvel {

namespace {
template <class T> void CheckAsset(std::vector<std::string>& problems) {
    ConfigAsset<T>::Get(std::string("Data/") + T::FullTypeName, &problems);
}
} // namespace

std::vector<std::string> CheckContent() {
    std::vector<std::string> problems;
    // First, so that the lines below already follow the settings; the kept settings are cleared once
    // when the app starts in any case.
    GlobalConfigData::Reload(problems);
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
