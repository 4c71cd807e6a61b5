#pragma once
// The persistent keeper of advertising: starts the advertising service (asking again every second
// until it reports that it is up), keeps one rewarded advertisement loaded for the continue offer,
// and offers a top banner and an interstitial. While a full-screen advertisement plays the sound is
// silenced. Advertising waits while the consent service does not allow ad requests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/task/Task.h"
#include "services/AdsIDContainer.h"
#include "services/AdsService.h"

namespace engine {
class CancellationTokenSource;
class CancellationToken;
class GameObject;
} // namespace engine

namespace Korvel {

class GlobalAdsManager : public engine::Component {
    TUMBRA_COMPONENT(GlobalAdsManager)
public:
    GlobalAdsManager();
    // A copy takes the settings; it makes its own service when it wakes.
    GlobalAdsManager(const GlobalAdsManager& o);
    ~GlobalAdsManager() override;

    // Scene settings. Only the Android sets are used.
    bool isUseTestId = true;
    AdsIDContainer aosTestIDContainer, iosTestIDContainer, aosIDContainer, iosIDContainer;
    std::vector<std::string> testDeviceIds;
    void ApplySettings(const AdUnitSettings& settings);

    void StartAdsInit();
    void ShowRewardedAd(std::function<void()> rewardCallback = {}, std::function<void()> failCallback = {});
    void LoadRewardedAd();
    void LoadInterstitialAd();
    void ShowInterstitialAd();
    void CreateBannerView();
    void LoadBannerAd();
    void ShowBanner();
    void DestroyBannerView();
    void AuthorizationTrackingReceived(int status);

    bool IsRewardAdLoaded() const { return isRewardAdLoaded; }
    bool IsShowBanner() const { return isShowBanner; }
    bool IsInit() const { return isInit; }
    bool IsShowingAd() const { return isShowingAd; }
    const AdsIDContainer& UseIDContainer() const { return useIDContainer; }

    // The advertising service: the game's own house provider unless one was given before waking.
    AdsService& Service();
    void SetService(std::unique_ptr<AdsService> adsService);
    // Where the shown interstitial's analytics event goes; the analytics manager unless set.
    std::function<void(const std::string& eventName)> sendAnalyticsEvent;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static constexpr const char* ViewInterstitialAdsEvent = "view_interstitial_ads";

private:
    engine::Task<void> InitAds(engine::CancellationToken token);
    engine::Task<void> LoadRewardAdCor(engine::CancellationToken token);
    void OnInitComplete();
    // A load's answer: logs a failure after failLine, hands an advertisement to loaded.
    AdLoadCallback OnLoad(const char* failLine,
                          void (GlobalAdsManager::*loaded)(std::shared_ptr<FullScreenAd>));
    void OnRewardedLoaded(std::shared_ptr<FullScreenAd> ad);
    void OnInterstitialLoaded(std::shared_ptr<FullScreenAd> ad);
    void OnAdsStartSound();
    void OnAdsEndSound();
    bool ConsentAllowsAds() const;

    std::unique_ptr<AdsService> service;
    AdsIDContainer useIDContainer;
    std::shared_ptr<BannerView> bannerView;
    std::shared_ptr<FullScreenAd> interstitialAd;
    std::shared_ptr<FullScreenAd> rewardedAd;
    bool isInit = false;
    bool isRewardAdLoaded = false;
    bool isShowBanner = false;
    bool isShowingAd = false; // a rewarded advertisement is on screen
    std::unique_ptr<engine::CancellationTokenSource> loadRewardAdCor;
    std::unique_ptr<engine::CancellationTokenSource> initAdsCor;
    float delayInit = 1.0f;         // real time
    float delayLoadRewardAd = 5.0f; // real time
};

// Adds the manager with the shipped deployment settings.
GlobalAdsManager& AddGlobalAdsManager(engine::GameObject& go);

} // namespace Korvel
