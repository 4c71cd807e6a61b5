#pragma once
// How the game's own advertising provider behaves (asset data/ads/HouseAds.json): how long start-up
// and loads take, how often a load finds an advertisement, how long a full-screen card runs before it
// may be closed, and the cards it shows (the game's own offers). Tests and headless runs change
// these to make loads fail or succeed.
#include <string>
#include <vector>

#include "util/ConfigAsset.h"

namespace Korvel {

struct HouseAdCard {
    std::string headline;
    std::string body;
    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("headline", self.headline);
        visit("body", self.body);
    }
};

struct HouseAdsSettings {
    static constexpr const char* ResourcePath = "ads/HouseAds";
    // The shipped asset; the defaults below while it is missing or malformed.
    static const HouseAdsSettings& Load();

    float initDelay = 0.5f; // seconds of real time until start-up completes
    float fillRate = 1.0f;  // the share of loads that find an advertisement, 0..1
    float loadDelay = 1.0f; // seconds of real time a load takes
    float length = 5.0f;    // seconds a full-screen card runs before its close button shows
    // Closes a watched card by itself after this many seconds (headless runs have no thumb); below 0
    // the player closes it.
    float autoCloseDelay = -1.0f;
    int seed = 1;
    std::vector<HouseAdCard> cards;

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("initDelay", self.initDelay);
        visit("fillRate", self.fillRate);
        visit("loadDelay", self.loadDelay);
        visit("length", self.length);
        visit("autoCloseDelay", self.autoCloseDelay);
        visit("seed", self.seed);
        visit("cards", self.cards);
    }
};

} // namespace Korvel
