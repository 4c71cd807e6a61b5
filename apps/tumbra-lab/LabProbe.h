#pragma once
// Watches a lab run from beside the game: the bus's deaths, coins and items, and once a frame the
// local runner's row, the flow's round and item, and the coin sets on show. It only reads.
#include <vector>

#include "LabRun.h"
#include "core/GlobalEventManager.h"
#include "engine/scene/Component.h"

namespace Korvel::Tumbra {
class GroundStage;
struct HazardRow;
struct InGameScene;
} // namespace Korvel::Tumbra

namespace tumbra_lab {

// The hazard whose device sent a death report, its row of the hazard table (which names it in the
// report); nullptr for any other sender, as the runner that left the play area.
const Korvel::Tumbra::HazardRow* KillingHazard(const engine::Component* sender);

class LabProbe : public engine::Component {
    TUMBRA_COMPONENT(LabProbe)
public:
    const StageNames* stages = nullptr;
    const Korvel::Tumbra::InGameScene* scene = nullptr;

    LabProbe() = default;
    LabProbe(const LabProbe& o) : engine::Component(o), stages(o.stages), scene(o.scene) {}
    void Awake() override;
    void LateUpdate() override;

    bool Started() const { return started_; }
    // Game time since play was pressed.
    double Seconds() const;
    RunFigures& Figures() { return figures_; }

private:
    void OnEvent(Korvel::Tumbra::EventType type, engine::Component* sender, Korvel::EventPayload payload);
    void OnLocalDeath(engine::Component* sender);
    void CountCoinSets();
    std::string StageName(const Korvel::Tumbra::GroundStage* stage) const;
    int SpeedStep() const;

    RunFigures figures_;
    Korvel::Subscription subscription_;
    bool started_ = false;
    double startedAt_ = 0;
    bool alive_ = false; // seen alive since the last death counted
    std::string item_ = "None";
    int aiAlive_ = 0;
    engine::Ref<engine::Component> lastRow_;
    const Korvel::Tumbra::GroundStage* lastStage_ = nullptr;
    struct CoinSet {
        engine::Ref<engine::GameObject> set;
        int coins = 0;
        bool shown = false;
    };
    std::vector<CoinSet> coinSets_;
    bool coinSetsFound_ = false;
};

} // namespace tumbra_lab
