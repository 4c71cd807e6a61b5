#pragma once
// The screen the game's own advertising provider draws on, implemented by the interface layer: a
// full-screen card with a countdown that turns into a close button, and a banner strip at the top.
// The screen answers through the provider's CloseShowingAd, ClickShowingAd and ClickBanner.
#include <string>

namespace Korvel {

struct AdCardContent {
    std::string headline;
    std::string body;
    bool isRewarded = false;
    bool isTest = false; // shown on a registered test device
};

class AdsView {
public:
    virtual ~AdsView() = default;
    virtual void ShowAdCard(const AdCardContent& card, float length) = 0;
    // Seconds left to watch; at 0 the card may be closed.
    virtual void SetAdCountdown(float secondsLeft) = 0;
    virtual void HideAdCard() = 0;
    virtual void ShowBannerStrip(const std::string& text, float height) = 0;
    virtual void HideBannerStrip() = 0;
};

} // namespace Korvel
