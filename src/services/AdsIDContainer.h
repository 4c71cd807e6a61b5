#pragma once
// Ad unit identifiers of one set, and the deployment settings of the ads manager (asset
// data/ads/AdUnits.json): the four sets, which one is used, and the registered test devices.
#include <string>
#include <vector>

#include "util/ConfigAsset.h"

namespace Korvel {

struct AdsIDContainer {
    std::string bannerId;
    std::string interstitialId;
    std::string rewardId;
    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("bannerId", self.bannerId);
        visit("interstitialId", self.interstitialId);
        visit("rewardId", self.rewardId);
    }
};

struct AdUnitSettings {
    static constexpr const char* ResourcePath = "ads/AdUnits";
    // The shipped asset; empty sets while it is missing or malformed.
    static const AdUnitSettings& Load();

    bool isUseTestId = true;
    AdsIDContainer aosTestIDContainer, iosTestIDContainer, aosIDContainer, iosIDContainer;
    std::vector<std::string> testDeviceIds;

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("isUseTestId", self.isUseTestId);
        visit("aosTestIDContainer", self.aosTestIDContainer);
        visit("iosTestIDContainer", self.iosTestIDContainer);
        visit("aosIDContainer", self.aosIDContainer);
        visit("iosIDContainer", self.iosIDContainer);
        visit("testDeviceIds", self.testDeviceIds);
    }
};

} // namespace Korvel
