/*
 * Builds the figures of one run from two feeds: bus events, and LateUpdate, which samples the game
 * once a frame. LateUpdate waits for the flow to reach Start before it sets started_, and OnEvent
 * drops what comes earlier. A death is described by its sender and by remembered samples: the
 * item, the number of computer runners and the last row are those of the latest frame sampled.
 * Deaths and stage passes both take their stage from StageName, so the two can be set against each
 * other by name.
 */
#include "LabProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Const.h"
#include "core/GameConfigData.h"
#include "core/ManagerTable.h"
#include "course/Coin.h"
#include "course/CoinController.h"
#include "course/Ground.h"
#include "course/GroundDepth.h"
#include "course/GroundStage.h"
#include "course/HazardTable.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "flow/GameFlowManager.h"
#include "flow/InGameScene.h"
#include "runners/Player.h"
#include "runners/PlayerManager.h"
#include "util/Helper.h"

using namespace Korvel::Tumbra;

namespace tumbra_lab {

namespace {

// The row of the stage nearest to a place on the course.
int NearestRow(const GroundStage& stage, engine::Vec3 at) {
    int best = -1;
    float bestDistance = 0;
    const auto& rows = stage.GroundDepthList();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Empty slots are passed over but still counted, so the result is an index into the whole
        // list; -1 means that no row was there.
        if (!rows[i]) continue;
        const engine::Vec3 p = rows[i]->transform().position();
        const float d = std::hypot(p.x - at.x, p.y - at.y);
        // The small margin lets the earlier row keep its place when two are practically the same
        // distance away.
        if (best < 0 || d < bestDistance - 1e-4f) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// Finds the row by identity, not by place; -1 when the stage does not list it.
int RowIn(const GroundStage& stage, const GroundDepth* row) {
    const auto& rows = stage.GroundDepthList();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Get() == row) return static_cast<int>(i);
    return -1;
}

} // namespace

const HazardRow* KillingHazard(const engine::Component* sender) {
    // The course lays each hazard's device on the hazard's own physics layer.
    const int layer = sender ? sender->gameObject().layer() : -1;
    // Table rows without a hazard or a layer cannot match, and the first row on the sender's layer
    // wins.
    for (const HazardRow& row : HazardRows())
        if (row.hazard && row.layer && engine::LayerMask::NameToLayer(row.layer) == layer) return &row;
    return nullptr;
}

void LabProbe::Awake() {
    // The listener captures this, so the subscription must not outlive the probe. Without a bus
    // the probe still samples frames but hears of no deaths, coins or items.
    if (Korvel::GlobalEventManager* bus = ManagerTable::EventManager())
        subscription_ =
            bus->AddListeners({EventType::DeadPlayer, EventType::GetCoin, EventType::UseItem},
                              [this](EventType type, engine::Component* sender,
                                     Korvel::EventPayload payload) { OnEvent(type, sender, payload); });
}

double LabProbe::Seconds() const {
    return started_ ? engine::Time::time() - startedAt_ : 0;
}

int LabProbe::SpeedStep() const {
    // The step the flow has raised the speed to: the last one whose round count the run has passed.
    const GameConfigData* config = GameConfigData::Instance();
    const int rounds = scene && scene->flow ? scene->flow->UserRoundCount() : 0;
    int step = 1;
    if (config)
        for (const GameLevelData& level : config->GameLevelDataArray())
            if (level.roundCount < rounds || level.roundCount == 0) step = level.level;
    return step;
}

// A stage's place in its ground's list picks its name from the list that stages holds for that
// ground type. When the ground, the list or the place is not found, the name falls back to "? "
// and the kind.
std::string LabProbe::StageName(const GroundStage* stage) const {
    if (!stage) return "(off the course)";
    const std::string kind = Korvel::Helper::EnumToString(stage->GetMapType());
    const Ground* ground = stage->GetComponentInParent<Ground>();
    if (!ground || !stages) return "? " + kind;
    int index = -1;
    for (size_t i = 0; i < ground->groundStageList.size(); ++i)
        if (ground->groundStageList[i].Get() == stage) index = static_cast<int>(i);
    auto side = stages->find(static_cast<int>(ground->GetGroundType()));
    if (side == stages->end() || index < 0 || index >= static_cast<int>(side->second.size()))
        return "? " + kind;
    return side->second[static_cast<size_t>(index)] + " " + kind;
}

void LabProbe::OnEvent(EventType type, engine::Component* sender, Korvel::EventPayload payload) {
    if (!started_) return;
    if (type == EventType::GetCoin) {
        ++figures_.coinsTaken;
    } else if (type == EventType::UseItem) {
        if (const UseItemData* used = payload.As<UseItemData>())
            ++figures_.items[Korvel::Helper::EnumToString(used->itemType)];
    } else if (type == EventType::DeadPlayer) {
        const DeadPlayerData* dead = payload.As<DeadPlayerData>();
        // Every hazard a dying runner touches reports it; the first report since it last stood is the death.
        if (dead && dead->id == ::Const::PlayerId && alive_) OnLocalDeath(sender);
    }
}

// Reached only after started_ is set, which LateUpdate does once it has found scene and flow; that
// is why neither is tested here. Clearing alive_ first makes further reports of the same death
// fall through in OnEvent.
void LabProbe::OnLocalDeath(engine::Component* sender) {
    alive_ = false;
    Death death;
    death.seconds = Seconds();
    death.round = scene->flow->UserRoundCount();
    death.item = item_;
    death.speedStep = SpeedStep();
    death.score = scene->flow->CurrentPlayerScore();
    // As the last frame saw them: the game over takes the computer runners off before this is told.
    death.aiAlive = aiAlive_;
    const GroundStage* stage = nullptr;
    if (const HazardRow* hazard = KillingHazard(sender)) {
        death.hazard = hazard->name;
        stage = sender->GetComponentInParent<GroundStage>();
        // The course names each hazard after the row it stands on (a gap after its first row).
        const std::string& name = sender->gameObject().name();
        // Reads the first run of digits in the name: "Spike12" would give row 12. A name without
        // digits falls back to the nearest row of the stage.
        const size_t digits = name.find_first_of("0123456789");
        if (digits != std::string::npos)
            death.row = std::atoi(name.c_str() + digits);
        else if (stage)
            death.row = NearestRow(*stage, sender->transform().position());
    } else {
        // Out of the play area: off the end of a ground, or a flight that went wide.
        death.hazard = "Fall";
        // The last row the runner was seen on stands in for the place of the fall. If there is
        // none, stage stays null and the death is filed as "(off the course)".
        if (GroundDepth* row = dynamic_cast<GroundDepth*>(lastRow_.Get())) {
            stage = row->GetComponentInParent<GroundStage>();
            if (stage) death.row = RowIn(*stage, row);
        }
    }
    death.stage = StageName(stage);
    // A negative firstDeath means none yet, so later deaths leave the first one's time and round
    // alone.
    if (figures_.firstDeath < 0) {
        figures_.firstDeath = death.seconds;
        figures_.firstDeathRound = death.round;
    }
    figures_.deaths.push_back(std::move(death));
}

void LabProbe::CountCoinSets() {
    // The sets are gathered once, on the first frame after the start, and their coins are counted
    // then; later frames only watch whether each set is active.
    if (!coinSetsFound_) {
        coinSetsFound_ = true;
        if (CoinController* coins = CoinController::Instance())
            for (const CoinSpawnData& side : coins->coinSpawnArray)
                for (const CoinTypeData& data : side.coinTypeDataArray)
                    if (data.coinObj)
                        coinSets_.push_back(
                            {data.coinObj,
                             static_cast<int>(data.coinObj->GetComponentsInChildren<Coin>(true).size()),
                             false});
    }
    for (CoinSet& c : coinSets_) {
        const bool shown = c.set && c.set->activeSelf();
        // Counts on the change from hidden to shown. A set of 8 coins on show for 100 frames adds
        // 8, and adds 8 again if it is hidden and shown once more.
        if (shown && !c.shown) figures_.coinsShown += c.coins;
        c.shown = shown;
    }
}

void LabProbe::LateUpdate() {
    if (!scene || !scene->flow) return;
    GameFlowManager& flow = *scene->flow;
    if (!started_) {
        if (flow.GameState() != GameState::Start) return;
        started_ = true;
        startedAt_ = engine::Time::time();
    }
    const double dt = engine::Time::deltaTime();
    // Must come before item_ is refreshed: the time that has just passed is credited to the item
    // seen on the previous frame, not to one picked up since.
    if (item_ != "None") figures_.itemSeconds[item_] += dt;
    item_ = Korvel::Helper::EnumToString(flow.ItemType());
    CountCoinSets();
    // Keeps one entry a round, with round 1 at index 0. If the count jumps from 1 to 3 between
    // frames, rounds 2 and 3 get the same time and step.
    while (static_cast<int>(figures_.roundAt.size()) < flow.UserRoundCount()) {
        figures_.roundAt.push_back(Seconds());
        figures_.roundStep.push_back(SpeedStep());
    }
    figures_.rounds = flow.UserRoundCount();
    figures_.score = std::max(figures_.score, flow.CurrentPlayerScore());
    figures_.speedStep = std::max(figures_.speedStep, SpeedStep());
    if (scene->playerManager) {
        aiAlive_ = scene->playerManager->GetAliveAICount();
        figures_.aiMaxAlive = std::max(figures_.aiMaxAlive, aiAlive_);
    }
    Player* player = scene->player;
    if (!player) return;
    const PlayerState state = player->PlayerState();
    // Other states leave alive_ as it was, so a new death can count only after the runner has been
    // seen moving or jumping again.
    if (state == PlayerState::Move || state == PlayerState::Jump) alive_ = true;
    if (GroundDepth* row = player->CurrentGroundDepth().Get()) {
        // Not cleared while the runner is over no row, so that a fall can still be traced to the
        // ground it left.
        lastRow_ = engine::Ref<engine::Component>(row);
        const GroundStage* stage = row->GetComponentInParent<GroundStage>();
        // A pass is a change of stage, not a frame on it: rows in stages A, A, B, A make two
        // passes of A and one of B. A moment without a row does not start a new pass.
        if (stage && stage != lastStage_) ++figures_.stagePasses[StageName(stage)];
        if (stage) lastStage_ = stage;
    }
}

} // namespace tumbra_lab
