#pragma once
// The coin sets along each ground side: one ordinary set is switched on when a ground is shown, the
// fever set during fever time, and all of a side's sets go off with the ground.
#include <vector>

#include "core/Enums.h"
#include "core/Singleton.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

namespace Korvel::Tumbra {

struct CoinTypeData {
    CoinType coinType = CoinType::Custom;
    engine::Ref<engine::GameObject> coinObj; // holds the set's coins as descendants
};

struct CoinSpawnData {
    GroundType groundType = GroundType::Down;
    std::vector<CoinTypeData> coinTypeDataArray;
};

class CoinController : public Singleton<CoinController> {
    TUMBRA_COMPONENT(CoinController)
public:
    // Draws before a side without an ordinary set gives up (with an error line).
    static constexpr int kMaxSetDraws = 64;

    std::vector<CoinSpawnData> coinSpawnArray;
    engine::Ref<engine::Camera> mainCam;

    void ShowCoin(GroundType groundType);
    void ShowCoin(GroundType groundType, CoinType coinType);
    void HideCoin(GroundType groundType);
    void DisableAllCoin();

    void RemapReferences(const engine::CloneMap& map) override;

private:
    static void ShowSet(engine::GameObject& set);
};

} // namespace Korvel::Tumbra
