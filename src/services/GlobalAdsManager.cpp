/*
 * Loads and shows rewarded, interstitial and banner advertisements through one AdsService, which
 * Update moves on each frame. StartAdsInit begins a retry loop that waits on consent and ends when
 * the service reports completion; that completion loads the first rewarded advertisement.
 * Full-screen advertisements then renew themselves: closing or failing to open restores the sound
 * and requests the next one. Callbacks given to the service that use the manager hold a Ref and
 * test it, because an answer may arrive after the manager is gone.
 */
#include "services/GlobalAdsManager.h"

#include "core/AdsSoundTarget.h"
#include "core/GlobalManagerTable.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/Cancellation.h"
#include "engine/time/Time.h"
#include "services/GDPRManager.h"
#include "services/GlobalAnalyticsManager.h"
#include "services/HouseAdsService.h"
#include "util/Helper.h"

namespace Korvel {

const AdUnitSettings& AdUnitSettings::Load() {
    // Static because callers get a reference. Its defaults are the test choice with empty
    // identifiers.
    static const AdUnitSettings fallback;
    const AdUnitSettings* loaded = ConfigAsset<AdUnitSettings>::Get(ResourcePath);
    return loaded ? *loaded : fallback;
}

// Settings arrive after the component is added, so Awake may already have chosen from empty sets.
// ApplySettings therefore makes the choice again, and either order ends with the right set.
GlobalAdsManager& AddGlobalAdsManager(engine::GameObject& go) {
    auto& ads = go.AddComponent<GlobalAdsManager>();
    ads.ApplySettings(AdUnitSettings::Load());
    return ads;
}

GlobalAdsManager::GlobalAdsManager() = default;

// Copies the configuration only. The service, loaded advertisements and progress flags are not
// taken over, and useIDContainer is chosen again in Awake.
GlobalAdsManager::GlobalAdsManager(const GlobalAdsManager& o)
    : engine::Component(o), isUseTestId(o.isUseTestId), aosTestIDContainer(o.aosTestIDContainer),
      iosTestIDContainer(o.iosTestIDContainer), aosIDContainer(o.aosIDContainer),
      iosIDContainer(o.iosIDContainer), testDeviceIds(o.testDeviceIds),
      sendAnalyticsEvent(o.sendAnalyticsEvent) {}

GlobalAdsManager::~GlobalAdsManager() = default;

void GlobalAdsManager::ApplySettings(const AdUnitSettings& settings) {
    isUseTestId = settings.isUseTestId;
    aosTestIDContainer = settings.aosTestIDContainer;
    iosTestIDContainer = settings.iosTestIDContainer;
    aosIDContainer = settings.aosIDContainer;
    iosIDContainer = settings.iosIDContainer;
    testDeviceIds = settings.testDeviceIds;
    useIDContainer = isUseTestId ? aosTestIDContainer : aosIDContainer;
}

void GlobalAdsManager::Awake() {
    useIDContainer = isUseTestId ? aosTestIDContainer : aosIDContainer;
    Service();
}

AdsService& GlobalAdsManager::Service() {
    if (!service)
        service =
            std::make_unique<HouseAdsService>(HouseAdsSettings::Load(), engine::Application::DeviceId());
    return *service;
}

void GlobalAdsManager::SetService(std::unique_ptr<AdsService> adsService) {
    service = std::move(adsService);
}

void GlobalAdsManager::Update() {
    // Unscaled time keeps the service's timers running at real speed when the game's time scale is
    // changed, for example to 0 in a pause.
    Service().Tick(engine::Time::unscaledDeltaTime());
}

void GlobalAdsManager::OnDestroy() {
    Helper::CancelAsyncSafe(initAdsCor);
    Helper::CancelAsyncSafe(loadRewardAdCor);
    DestroyBannerView();
}

// ---- start-up ----

void GlobalAdsManager::StartAdsInit() {
    // An earlier start may still be waiting between attempts; it is cancelled first so that two
    // loops do not call Initialize side by side.
    Helper::CancelAsyncSafe(initAdsCor);
    Helper::CreateCancellationTokenSourceSafe(initAdsCor);
    InitAds(initAdsCor->Token()).Forget();
}

bool GlobalAdsManager::ConsentAllowsAds() const {
    // Without a consent step in the scene (a headless tool) nothing holds advertising back.
    const GDPRManager* consent = GlobalManagerTable::GDPRManager();
    return !consent || consent->CanRequestAds();
}

engine::Task<void> GlobalAdsManager::InitAds(engine::CancellationToken token) {
    Service().SetRequestConfiguration(testDeviceIds);
    Service().SetRaiseAdEventsOnMainThread(true);
    // Each round asks for consent again, calls Initialize and waits delayInit real seconds. If
    // OnInitComplete has set isInit by then the loop ends, otherwise the service is asked once
    // more.
    while (!isInit) {
        // No request before the player's consent allows it; the consent step starts us again then.
        if (!ConsentAllowsAds()) {
            engine::Log::Warning("Advertising is off: the consent service does not allow ad requests");
            co_return;
        }
        engine::Ref<GlobalAdsManager> self(this);
        Service().Initialize([self] {
            if (self) self->OnInitComplete();
        });
        auto wait = engine::WaitRealSeconds(delayInit, token);
        co_await wait;
    }
}

void GlobalAdsManager::OnInitComplete() {
    isInit = true;
    engine::Log::Info("Admob Init");
    LoadRewardedAd();
}

// ---- sound ----

void GlobalAdsManager::OnAdsStartSound() {
    // Looked up at each call rather than stored, so a target that came or went with a scene is
    // handled; without one nothing happens.
    if (auto* sound = engine::SceneManager::Instance().FindObjectOfType<AdsSoundTarget>(true))
        sound->OnAdsStartSound();
}

void GlobalAdsManager::OnAdsEndSound() {
    if (auto* sound = engine::SceneManager::Instance().FindObjectOfType<AdsSoundTarget>(true))
        sound->OnAdsEndSound();
}

// ---- rewarded ----

void GlobalAdsManager::LoadRewardedAd() {
    if (rewardedAd) {
        rewardedAd->Destroy();
        rewardedAd.reset();
    }
    // Stays false until OnRewardedLoaded runs, so a failed load leaves it false.
    isRewardAdLoaded = false;
    Helper::CancelAsyncSafe(loadRewardAdCor);
    Service().LoadRewardedAd(useIDContainer.rewardId, OnLoad("Rewarded ad failed to load an ad with error : ",
                                                             &GlobalAdsManager::OnRewardedLoaded));
}

// Wraps a member function as a load callback, shared by the rewarded and interstitial loads. An
// advertisement that comes with an error counts as failed, and a missing one without an error is
// logged as "no ad". A failure is only logged, with no retry from here. failLine is kept as a bare
// pointer, so it must outlive the load, as string literals do.
AdLoadCallback GlobalAdsManager::OnLoad(const char* failLine,
                                        void (GlobalAdsManager::*loaded)(std::shared_ptr<FullScreenAd>)) {
    engine::Ref<GlobalAdsManager> self(this);
    return [self, failLine, loaded](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
        if (!self) return;
        if (!ad || error) {
            engine::Log::Info(failLine + (error ? error->ToString() : std::string("no ad")));
            return;
        }
        ((*self).*loaded)(std::move(ad));
    };
}

void GlobalAdsManager::OnRewardedLoaded(std::shared_ptr<FullScreenAd> ad) {
    engine::Log::Info("Rewarded ad loaded with response : " + ad->GetResponseInfo());
    isRewardAdLoaded = true;
    rewardedAd = std::move(ad);
    engine::Ref<GlobalAdsManager> self(this);
    rewardedAd->OnAdImpressionRecorded = [] { engine::Log::Info("Rewarded ad recorded an impression."); };
    rewardedAd->OnAdFullScreenContentOpened = [] {
        engine::Log::Info("Rewarded ad full screen content opened.");
    };
    // LoadRewardedAd destroys the very advertisement whose handler is running, and self is still
    // read afterwards. This relies on the service keeping the advertisement alive while it raises
    // the event. isShowingAd is cleared first so that a new request is accepted again.
    rewardedAd->OnAdFullScreenContentClosed = [self] {
        engine::Log::Info("Rewarded ad full screen content closed.");
        if (!self) return;
        self->isShowingAd = false;
        self->LoadRewardedAd();
        self->OnAdsEndSound();
    };
    rewardedAd->OnAdFullScreenContentFailed = [self](const AdError& error) {
        engine::Log::Info("Rewarded ad failed to open full screen content with error : " + error.ToString());
        if (!self) return;
        self->isShowingAd = false;
        self->LoadRewardedAd();
        self->OnAdsEndSound();
    };
}

engine::Task<void> GlobalAdsManager::LoadRewardAdCor(engine::CancellationToken token) {
    auto wait = engine::WaitRealSeconds(delayLoadRewardAd, token);
    co_await wait;
    if (!isRewardAdLoaded) LoadRewardedAd();
}

// Before start-up has finished, only failCallback runs. While another advertisement plays, the
// request is dropped and neither callback runs. With none ready, failCallback runs and a new load
// begins for the next request.
void GlobalAdsManager::ShowRewardedAd(std::function<void()> rewardCallback,
                                      std::function<void()> failCallback) {
    if (!isInit) {
        if (failCallback) failCallback();
        return;
    }
    // A second request while one plays (a double tap) would throw the playing one away.
    if (isShowingAd) return;
    if (rewardedAd && rewardedAd->CanShowAd()) {
        // Set before Show, because a failure raised inside that call clears the flag; setting it
        // afterwards would leave it true and block later requests.
        isShowingAd = true;
        OnAdsStartSound();
        engine::Ref<GlobalAdsManager> self(this);
        // The advertisement may be destroyed by its own handlers while it shows: hold it for the call.
        std::shared_ptr<FullScreenAd> ad = rewardedAd;
        // The reward is paid even if the manager has been destroyed meanwhile. Sound is restored
        // here before the reward and again when the advertisement closes, so OnAdsEndSound must
        // bear being called twice.
        ad->Show([self, rewardCallback = std::move(rewardCallback)] {
            if (self) self->OnAdsEndSound();
            if (rewardCallback) rewardCallback();
        });
        return;
    }
    if (failCallback) failCallback();
    LoadRewardedAd();
}

// ---- interstitial ----

void GlobalAdsManager::LoadInterstitialAd() {
    if (interstitialAd) {
        interstitialAd->Destroy();
        interstitialAd.reset();
    }
    engine::Log::Info("Loading the interstitial ad.");
    Service().LoadInterstitialAd(useIDContainer.interstitialId,
                                 OnLoad("interstitial ad failed to load an ad with error : ",
                                        &GlobalAdsManager::OnInterstitialLoaded));
}

void GlobalAdsManager::OnInterstitialLoaded(std::shared_ptr<FullScreenAd> ad) {
    engine::Log::Info("Interstitial ad loaded with response : " + ad->GetResponseInfo());
    interstitialAd = std::move(ad);
    engine::Ref<GlobalAdsManager> self(this);
    // Here the sound changes when the content opens, while ShowRewardedAd changes it before
    // showing.
    interstitialAd->OnAdFullScreenContentOpened = [self] {
        if (self) self->OnAdsStartSound();
    };
    // Closing and failing need the same steps, so a failed opening also leads to a fresh load.
    auto restoreAndReload = [self] {
        if (!self) return;
        self->OnAdsEndSound();
        self->LoadInterstitialAd();
    };
    interstitialAd->OnAdFullScreenContentClosed = restoreAndReload;
    interstitialAd->OnAdFullScreenContentFailed = [restoreAndReload](const AdError&) { restoreAndReload(); };
}

void GlobalAdsManager::ShowInterstitialAd() {
    if (interstitialAd && interstitialAd->CanShowAd()) {
        engine::Log::Info("Showing interstitial ad.");
        // A sendAnalyticsEvent function, when set, replaces the analytics manager, so the event
        // goes out by one route. It is sent before Show and thus also counts an advertisement that
        // then fails to open.
        if (sendAnalyticsEvent) {
            sendAnalyticsEvent(ViewInterstitialAdsEvent);
        } else if (GlobalAnalyticsManager* analytics = GlobalManagerTable::AnalyticsManager()) {
            analytics->SendEventParam(ViewInterstitialAdsEvent, nullptr);
        }
        // The close handler resets interstitialAd through LoadInterstitialAd, so this copy keeps
        // the object alive until Show returns.
        std::shared_ptr<FullScreenAd> ad = interstitialAd;
        ad->Show();
        return;
    }
    engine::Log::Info("Interstitial AD Not Loaded");
    LoadInterstitialAd();
}

// ---- banner ----

void GlobalAdsManager::CreateBannerView() {
    // The old banner goes first, so the manager holds one at a time. Handlers are attached here,
    // before LoadBannerAd calls LoadAd, so an immediate answer is not lost.
    DestroyBannerView();
    engine::Log::Info("Creating banner view");
    AdsService& ads = Service();
    bannerView = ads.CreateBannerView(useIDContainer.bannerId,
                                      ads.GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(),
                                      AdPosition::Top);
    if (!bannerView) return;
    engine::Ref<GlobalAdsManager> self(this);
    // A plain pointer, because the handler is stored inside the banner itself: a shared pointer
    // captured there would keep the banner alive for good.
    BannerView* banner = bannerView.get();
    bannerView->OnBannerAdLoaded = [self, banner] {
        if (!self) return;
        self->isShowBanner = true;
        engine::Log::Info("Banner view loaded an ad with response : " + banner->GetResponseInfo());
    };
    bannerView->OnBannerAdLoadFailed = [self](const AdError& error) {
        if (self) self->isShowBanner = false;
        engine::Log::Error("Banner view failed to load an ad with error : " + error.ToString());
    };
    bannerView->OnAdPaid = [](const AdValue& value) {
        engine::Log::Info("Banner view paid " + std::to_string(value.value) + " " + value.currencyCode + ".");
    };
    bannerView->OnAdImpressionRecorded = [] { engine::Log::Info("Banner view recorded an impression."); };
    // Builds a handler that clears the flag and logs its line. It does not hide the banner; the
    // cleared flag lets the next ShowBanner call Show again.
    auto hideWith = [self](const char* line) {
        return [self, line] {
            if (self) self->isShowBanner = false;
            engine::Log::Info(line);
        };
    };
    bannerView->OnAdClicked = hideWith("Banner view was clicked.");
    bannerView->OnAdFullScreenContentOpened = hideWith("Banner view full screen content opened.");
    bannerView->OnAdFullScreenContentClosed = hideWith("Banner view full screen content closed.");
}

void GlobalAdsManager::LoadBannerAd() {
    // Creation may give no banner, so the pointer is tested again before loading.
    if (!bannerView) CreateBannerView();
    engine::Log::Info("Loading banner ad.");
    if (bannerView) bannerView->LoadAd();
}

void GlobalAdsManager::ShowBanner() {
    // A successful load sets isShowBanner, so this does nothing until a click, a full-screen event
    // or a failed load clears it.
    if (bannerView && !isShowBanner) bannerView->Show();
}

void GlobalAdsManager::DestroyBannerView() {
    if (!bannerView) return;
    engine::Log::Info("Destroying banner view.");
    bannerView->Destroy();
    bannerView.reset();
}

void GlobalAdsManager::AuthorizationTrackingReceived(int status) {
    engine::Log::Info("Tracking status received: " + std::to_string(status));
}

} // namespace Korvel
