#pragma once
// The managers the registries hand out, declared here only: each registry accessor names its manager
// as a default template argument, so it is instantiated only where the manager's header is included.
namespace Korvel::Tumbra {
class UIManager;
class MapManager;
class GameFlowManager;
class PlayerManager;
class PopupController;
} // namespace Korvel::Tumbra

namespace Korvel {
class RankingManager;
class GlobalTimeManager;
class GlobalAnalyticsManager;
class GlobalFirebaseManager;
class GlobalDataManager;
class GlobalSoundManager;
class GlobalFlowManager;
class GlobalAdsManager;
class GDPRManager;
} // namespace Korvel
