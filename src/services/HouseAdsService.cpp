/*
 * Plays house advertisements from a timer queue that Tick drives, with no network behind it.
 * Start-up and loads queue an action through After, and the action answers with a result or an
 * error when it comes due. A full-screen advertisement passes through Show, a countdown in Tick,
 * FinishWatching, which grants the reward, and CloseShowingAd, one at a time on the attached view.
 * Advertisements and banners hold only a weak reference to the service's pointer, so they turn
 * inert once it is gone. Handlers may call back into the service, so state is settled before they
 * are raised.
 */
#include "services/HouseAdsService.h"

#include <algorithm>
#include <utility>

#include "engine/resources/Resources.h"

namespace Korvel {

const HouseAdsSettings& HouseAdsSettings::Load() {
    // Static, so the returned reference stays valid. It has no cards, which makes NextCard use its
    // built-in one.
    static const HouseAdsSettings fallback;
    const HouseAdsSettings* loaded = ConfigAsset<HouseAdsSettings>::Get(ResourcePath);
    return loaded ? *loaded : fallback;
}

namespace {

// Copies the handler first: it may replace itself or destroy the advertisement that raises it.
template <class Fn, class... Args> void Raise(const Fn& handler, Args&&... args) {
    if (Fn copy = handler) copy(std::forward<Args>(args)...);
}

} // namespace

class HouseAdsService::HouseFullScreenAd : public FullScreenAd,
                                           public std::enable_shared_from_this<HouseFullScreenAd> {
public:
    HouseFullScreenAd(std::weak_ptr<HouseAdsService*> service, AdCardContent card, std::string info)
        : service(std::move(service)), card(std::move(card)), info(std::move(info)) {}

    // An advertisement plays once: shown is set when the card opens and is not cleared again.
    bool CanShowAd() const override { return !destroyed && !shown && !service.expired(); }
    void Show(std::function<void()> onUserEarnedReward) override {
        onReward = std::move(onUserEarnedReward);
        auto owner = service.lock();
        if (!CanShowAd() || !owner) {
            Raise(OnAdFullScreenContentFailed, AdError{"The advertisement is not ready to be shown"});
            return;
        }
        (*owner)->Show(shared_from_this());
    }
    // Only bars a later Show. A card already on screen runs on, because the service keeps its own
    // reference in showing.
    void Destroy() override { destroyed = true; }
    std::string GetResponseInfo() const override { return info; }

    std::weak_ptr<HouseAdsService*> service;
    AdCardContent card;
    std::string info;
    std::function<void()> onReward;
    bool destroyed = false;
    bool shown = false;
};

class HouseAdsService::HouseBanner : public BannerView, public std::enable_shared_from_this<HouseBanner> {
public:
    HouseBanner(std::weak_ptr<HouseAdsService*> service, std::string adUnitId, AdSize size)
        : service(std::move(service)), adUnitId(std::move(adUnitId)), size(size) {}

    void LoadAd() override {
        auto owner = service.lock();
        if (!owner || destroyed) return;
        HouseAdsService& s = **owner;
        s.requestedUnits.push_back(adUnitId);
        // Weak, so a pending load does not keep a dropped banner alive. The service can be
        // captured by reference because it owns the timer queue that holds this action.
        std::weak_ptr<HouseBanner> weak = weak_from_this();
        s.After(s.settings.loadDelay, [weak, &s] {
            auto banner = weak.lock();
            if (!banner || banner->destroyed) return;
            if (banner->adUnitId.empty() || !s.initialized || !s.Fills()) {
                // After a failed reload, Show does nothing until another load succeeds.
                banner->loaded = false;
                Raise(banner->OnBannerAdLoadFailed,
                      AdError{banner->adUnitId.empty() ? "No ad unit id" : "No fill"});
                return;
            }
            banner->loaded = true;
            banner->card = s.NextCard(false);
            banner->info = "House banner \"" + banner->card.headline + "\" for " + banner->adUnitId;
            // A loaded banner shows itself, as banners do; Show brings a hidden one back.
            banner->Show();
            Raise(banner->OnBannerAdLoaded);
        });
    }
    void Show() override {
        auto owner = service.lock();
        if (!owner || destroyed || !loaded) return;
        HouseAdsService& s = **owner;
        AdsView* view = s.view_.Get();
        if (!view) return;
        view->ShowBannerStrip(card.headline, size.height);
        // The strip has one holder. Showing a second banner takes it over from the first without a
        // call to the first one's Hide.
        s.shownBanner = weak_from_this();
        Raise(OnAdImpressionRecorded);
        Raise(OnAdPaid, AdValue{0, "USD"});
    }
    void Hide() override {
        auto owner = service.lock();
        if (!owner) return;
        HouseAdsService& s = **owner;
        // A banner that lost the strip to a newer one must not take the newer one down when it is
        // hidden or destroyed.
        if (s.shownBanner.lock().get() != this) return;
        s.shownBanner.reset();
        if (AdsView* view = s.view_.Get()) view->HideBannerStrip();
    }
    void Destroy() override {
        Hide();
        destroyed = true;
    }
    std::string GetResponseInfo() const override { return info; }

    std::weak_ptr<HouseAdsService*> service;
    std::string adUnitId;
    AdSize size;
    AdCardContent card;
    std::string info;
    bool loaded = false;
    bool destroyed = false;
};

// The same seed repeats the same run of filled and failed loads. self is the only strong reference
// kept to the pointer, so it expires with the service.
HouseAdsService::HouseAdsService(HouseAdsSettings settings, std::string deviceId)
    : settings(std::move(settings)), deviceId(std::move(deviceId)),
      random(static_cast<std::mt19937::result_type>(this->settings.seed)),
      self(std::make_shared<HouseAdsService*>(this)) {}

// Clears the screen without raising the closed handler or granting a reward.
HouseAdsService::~HouseAdsService() {
    if (AdsView* view = view_.Get()) {
        if (showing) view->HideAdCard();
        if (shownBanner.lock()) view->HideBannerStrip();
    }
}

void HouseAdsService::SetRequestConfiguration(const std::vector<std::string>& ids) {
    testDeviceIds = ids;
}

void HouseAdsService::Initialize(std::function<void()> onComplete) {
    ++initializeRequests;
    // One completion notice per start-up: a repeated request while it runs only replaces the handler.
    onInitComplete = std::move(onComplete);
    if (initializing) return;
    initializing = true;
    // Even when already started, the answer waits for the next Tick and does not arrive inside
    // this call.
    After(initialized ? 0.0f : settings.initDelay, [this] {
        initializing = false;
        initialized = true;
        // The handler is taken out before it runs, so it may call Initialize again and set a new
        // one.
        Raise(std::exchange(onInitComplete, {}));
    });
}

AdSize HouseAdsService::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth() const {
    // The portrait design is 1080 wide; an adaptive strip there is about 60 dp.
    return {1080, 170};
}

std::shared_ptr<BannerView> HouseAdsService::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                              AdPosition) {
    // The strip always sits at the top of the screen, where the game keeps its banner.
    return std::make_shared<HouseBanner>(self, adUnitId, size);
}

void HouseAdsService::LoadInterstitialAd(const std::string& adUnitId, AdLoadCallback callback) {
    Load(adUnitId, false, std::move(callback));
}

void HouseAdsService::LoadRewardedAd(const std::string& adUnitId, AdLoadCallback callback) {
    Load(adUnitId, true, std::move(callback));
}

void HouseAdsService::Load(const std::string& adUnitId, bool rewarded, AdLoadCallback callback) {
    requestedUnits.push_back(adUnitId);
    // The checks run when the load comes due, not when it is asked for. With a start-up of 0.5 s
    // and a load of 1 s requested together, the service is up by then and the load can succeed.
    After(settings.loadDelay, [this, adUnitId, rewarded, callback = std::move(callback)] {
        if (!callback) return;
        if (adUnitId.empty()) return callback(nullptr, AdError{"No ad unit id"});
        if (!initialized) return callback(nullptr, AdError{"The advertising service has not started"});
        if (!Fills()) return callback(nullptr, AdError{"No fill"});
        AdCardContent card = NextCard(rewarded);
        std::string info = std::string(rewarded ? "House rewarded" : "House interstitial") + " \"" +
                           card.headline + "\" for " + adUnitId;
        callback(std::make_shared<HouseFullScreenAd>(self, std::move(card), std::move(info)), std::nullopt);
    });
}

void HouseAdsService::Show(const std::shared_ptr<HouseFullScreenAd>& ad) {
    AdsView* view = view_.Get();
    // A refused advertisement is not marked as shown, so it can be tried again later.
    if (!view || showing) {
        Raise(ad->OnAdFullScreenContentFailed, AdError{view ? "Another advertisement is on screen"
                                                            : "No screen to show the advertisement on"});
        return;
    }
    ad->shown = true;
    showing = ad;
    showingLeft = std::max(settings.length, 0.0f);
    watched = false;
    autoCloseLeft = -1;
    view->ShowAdCard(ad->card, showingLeft);
    Raise(ad->OnAdFullScreenContentOpened);
    Raise(ad->OnAdImpressionRecorded);
    Raise(ad->OnAdPaid, AdValue{0, "USD"});
    // A length of 0 has no countdown for Tick to finish, so the card counts as watched at once.
    if (showingLeft <= 0) FinishWatching();
}

void HouseAdsService::FinishWatching() {
    watched = true;
    showingLeft = 0;
    if (AdsView* view = view_.Get()) view->SetAdCountdown(0);
    autoCloseLeft = settings.autoCloseDelay;
    // A local copy, because the reward handler may close the card and so empty showing.
    std::shared_ptr<HouseFullScreenAd> ad = showing;
    if (ad->card.isRewarded) Raise(std::exchange(ad->onReward, {}));
    // A delay of exactly 0 closes here, since Tick only counts delays above 0. A negative one
    // leaves closing to the player.
    if (showing == ad && autoCloseLeft == 0) CloseShowingAd();
}

void HouseAdsService::CloseShowingAd() {
    if (!showing || !watched) return;
    // showing is emptied before the closed handler runs, so that handler can put up another
    // advertisement straight away.
    std::shared_ptr<HouseFullScreenAd> ad = std::move(showing);
    showing.reset();
    if (AdsView* view = view_.Get()) view->HideAdCard();
    Raise(ad->OnAdFullScreenContentClosed);
}

void HouseAdsService::ClickShowingAd() {
    if (std::shared_ptr<HouseFullScreenAd> ad = showing) Raise(ad->OnAdClicked);
}

void HouseAdsService::ClickBanner() {
    if (auto banner = shownBanner.lock()) Raise(banner->OnAdClicked);
}

void HouseAdsService::After(float seconds, std::function<void()> action) {
    // A negative delay counts as 0, and a delay of 0 runs on the next Tick.
    timers.push_back({std::max(seconds, 0.0f), std::move(action)});
}

// Takes real seconds. With a length of 5, an autoCloseDelay of 2 and ticks of 1 s, a card shown
// between ticks is watched on the fifth and closes on the seventh.
void HouseAdsService::Tick(float realSeconds) {
    // Due timers are taken out first: their actions may add new ones.
    std::vector<std::function<void()>> due;
    for (auto it = timers.begin(); it != timers.end();) {
        it->left -= realSeconds;
        if (it->left <= 0) {
            due.push_back(std::move(it->action));
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
    // Due actions run in the order they were queued, not by which was due first.
    for (auto& action : due)
        action();

    if (!showing) return;
    if (!watched) {
        showingLeft = std::max(showingLeft - realSeconds, 0.0f);
        if (showingLeft > 0) {
            if (AdsView* view = view_.Get()) view->SetAdCountdown(showingLeft);
        } else {
            FinishWatching();
        }
    } else if (autoCloseLeft > 0) {
        autoCloseLeft -= realSeconds;
        if (autoCloseLeft <= 0) CloseShowingAd();
    }
}

bool HouseAdsService::Fills() {
    // Rates of 1 and above or 0 and below are decided without drawing, so they do not advance the
    // random sequence.
    if (settings.fillRate >= 1) return true;
    if (settings.fillRate <= 0) return false;
    // The draw lies from 0 up to but not including 1, so a rate of 0.25 fills about one load in
    // four.
    return std::uniform_real_distribution<float>(0, 1)(random) < settings.fillRate;
}

AdCardContent HouseAdsService::NextCard(bool rewarded) {
    AdCardContent card;
    if (settings.cards.empty()) {
        card.headline = "Tumbra";
        card.body = "One touch. Four walls. How far can you run?";
    } else {
        // Banners and full-screen cards share one counter. With three cards, successive fills take
        // 0, 1, 2, then 0 again.
        const HouseAdCard& c = settings.cards[nextCard++ % settings.cards.size()];
        card.headline = c.headline;
        card.body = c.body;
    }
    card.isRewarded = rewarded;
    card.isTest = std::find(testDeviceIds.begin(), testDeviceIds.end(), deviceId) != testDeviceIds.end();
    return card;
}

} // namespace Korvel
