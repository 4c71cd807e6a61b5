#pragma once
// The decision timing of a computer runner (asset data/Data/Korvel.Tumbra.AIConfigData.json).
#include "util/ConfigAsset.h"

namespace Korvel::Tumbra {

class AIConfigData {
public:
    static constexpr const char* FullTypeName = "Korvel.Tumbra.AIConfigData";
    // The shipped asset, loaded once; nullptr while it is missing or malformed.
    static AIConfigData* Load() {
        return ConfigAsset<AIConfigData>::Get(std::string("Data/") + FullTypeName);
    }

    float CheckRadiusRange() const { return checkRadiusRange; }
    float AILogicProcessMaxDuration() const { return aiLogicProcessMaxDuration; }
    float AILogicProcessMinDuration() const { return aiLogicProcessMinDuration; }

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("checkRadiusRange", self.checkRadiusRange);
        visit("aiLogicProcessMaxDuration", self.aiLogicProcessMaxDuration);
        visit("aiLogicProcessMinDuration", self.aiLogicProcessMinDuration);
    }

private:
    float checkRadiusRange = 0;
    float aiLogicProcessMaxDuration = 0;
    float aiLogicProcessMinDuration = 0;
};

} // namespace Korvel::Tumbra
