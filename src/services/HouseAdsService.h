#pragma once
// The game's own advertising provider, for a desktop build with no ad network: house advertisements
// for the game itself. A full-screen card shows a countdown of the configured length and then a close
// button; a rewarded card grants its reward only when the countdown ran out. The banner is a strip at
// the top. Loads take the configured time and find an advertisement at the configured fill rate.
// Nothing is drawn here: the interface layer attaches the screen (AdsView).
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "services/AdsService.h"
#include "services/AdsView.h"
#include "services/HouseAdsSettings.h"
#include "services/ViewSlot.h"

namespace Korvel {

class HouseAdsService : public AdsService {
public:
    HouseAdsService(HouseAdsSettings settings, std::string deviceId);
    ~HouseAdsService() override;
    HouseAdsService(const HouseAdsService&) = delete;
    HouseAdsService& operator=(const HouseAdsService&) = delete;

    void SetRequestConfiguration(const std::vector<std::string>& testDeviceIds) override;
    void SetRaiseAdEventsOnMainThread(bool onMainThread) override { raiseOnMainThread = onMainThread; }
    void Initialize(std::function<void()> onInitComplete) override;
    AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth() const override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    void LoadInterstitialAd(const std::string& adUnitId, AdLoadCallback callback) override;
    void LoadRewardedAd(const std::string& adUnitId, AdLoadCallback callback) override;
    void Tick(float realSeconds) override;

    [[nodiscard]] ViewSlot<AdsView>::Attachment AttachView(AdsView& view) { return view_.Attach(view); }
    // The screen's answers. Closing is refused until the countdown ran out.
    void CloseShowingAd();
    void ClickShowingAd();
    void ClickBanner();

    HouseAdsSettings& Settings() { return settings; }
    int InitializeRequestCount() const { return initializeRequests; }
    bool IsInitialized() const { return initialized; }
    const std::vector<std::string>& TestDeviceIds() const { return testDeviceIds; }
    bool RaisesEventsOnMainThread() const { return raiseOnMainThread; }
    bool IsShowingAd() const { return showing != nullptr; }
    float ShowingSecondsLeft() const { return showingLeft; }
    // The ad unit of every load, in order (the manager's choice of identifiers shows here).
    const std::vector<std::string>& RequestedUnits() const { return requestedUnits; }

private:
    class HouseFullScreenAd;
    class HouseBanner;
    friend class HouseFullScreenAd;
    friend class HouseBanner;

    void After(float seconds, std::function<void()> action);
    bool Fills();
    AdCardContent NextCard(bool rewarded);
    void Load(const std::string& adUnitId, bool rewarded, AdLoadCallback callback);
    void Show(const std::shared_ptr<HouseFullScreenAd>& ad);
    void FinishWatching();

    struct Timer {
        float left = 0;
        std::function<void()> action;
    };

    HouseAdsSettings settings;
    std::string deviceId;
    std::mt19937 random;
    std::vector<std::string> testDeviceIds;
    bool raiseOnMainThread = false;
    bool initialized = false;
    bool initializing = false;
    int initializeRequests = 0;
    std::function<void()> onInitComplete;
    std::vector<Timer> timers;
    std::vector<std::string> requestedUnits;
    size_t nextCard = 0;
    ViewSlot<AdsView> view_;
    std::shared_ptr<HouseFullScreenAd> showing;
    float showingLeft = 0;
    float autoCloseLeft = -1;
    bool watched = false;
    std::weak_ptr<HouseBanner> shownBanner;
    // Advertisements and banners may outlive the service; they reach it through this.
    std::shared_ptr<HouseAdsService*> self;
};

} // namespace Korvel
