/*
 * Switches whole coin sets on and off by ground side. Showing picks a set in each entry of the
 * side, either by drawing or by the type asked for, and ShowSet then revives its coins. Hiding
 * touches only the set objects, so collected coins stay off until their set is shown again.
 */
#include "course/CoinController.h"

#include "course/Coin.h"
#include "engine/log/Log.h"
#include "util/Helper.h"
#include "util/Random.h"

namespace Korvel::Tumbra {

void CoinController::ShowSet(engine::GameObject& set) {
    // Collected coins have switched themselves off, so activating the set alone would leave holes;
    // passing true makes the search include inactive coins.
    for (Coin* coin : set.GetComponentsInChildren<Coin>(true))
        if (!coin->gameObject().activeSelf()) coin->gameObject().SetActive(true);
    set.SetActive(true);
}

void CoinController::ShowCoin(GroundType groundType) {
    for (auto& entry : coinSpawnArray) {
        if (entry.groundType != groundType || entry.coinTypeDataArray.empty()) continue;
        const int count = static_cast<int>(entry.coinTypeDataArray.size());
        const CoinTypeData* chosen = nullptr;
        // Draws from all sets and rejects those that are not Custom. If half of them are Custom,
        // even draws miss 64 times in a row with a chance of 1 in 2 to the 64th. The limit ends
        // the loop when there is no Custom set.
        for (int draw = 0; draw < kMaxSetDraws && !chosen; ++draw) {
            const CoinTypeData& data = entry.coinTypeDataArray[static_cast<size_t>(Random::Range(0, count))];
            if (data.coinType == CoinType::Custom) chosen = &data;
        }
        if (!chosen) {
            engine::Log::Error("No ordinary coin set for the " + Helper::EnumToString(groundType) +
                               " ground");
            continue;
        }
        if (chosen->coinObj) ShowSet(*chosen->coinObj);
    }
}

void CoinController::ShowCoin(GroundType groundType, CoinType coinType) {
    for (auto& entry : coinSpawnArray) {
        if (entry.groundType != groundType) continue;
        for (auto& data : entry.coinTypeDataArray) {
            if (data.coinType != coinType) continue;
            if (data.coinObj) ShowSet(*data.coinObj);
            // Leaves only the inner loop: one set per entry is shown, and further entries for the
            // side are still looked at.
            break;
        }
    }
}

void CoinController::HideCoin(GroundType groundType) {
    for (auto& entry : coinSpawnArray)
        if (entry.groundType == groundType)
            for (auto& data : entry.coinTypeDataArray)
                if (data.coinObj) data.coinObj->SetActive(false);
}

void CoinController::DisableAllCoin() {
    for (auto& entry : coinSpawnArray)
        for (auto& data : entry.coinTypeDataArray)
            if (data.coinObj) data.coinObj->SetActive(false);
}

void CoinController::RemapReferences(const engine::CloneMap& map) {
    for (auto& entry : coinSpawnArray)
        for (auto& data : entry.coinTypeDataArray)
            map.Apply(data.coinObj);
    map.Apply(mainCam);
}

} // namespace Korvel::Tumbra
