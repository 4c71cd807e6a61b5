#pragma once
// Builds the list of today's top ten in the game's style and links it to the day's ranking.
#include <optional>

#include "ui/RankingListPopup.h"

namespace engine {
class Transform;
}

namespace Korvel::Tumbra {

// Today's board as the ranking manager holds it, the run just played counted while its write is
// under way; none without a ranking manager.
std::optional<TodaysBoard> TodaysBoardNow();

// The popup, named Key::Popup::RankingList, under the holder.
RankingListPopup& AddRankingListPopup(engine::Transform& holder);

} // namespace Korvel::Tumbra
