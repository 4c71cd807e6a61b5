#pragma once
// What the ads manager asks of an advertising service: a request configuration with test devices,
// start-up with a completion notice, banner, interstitial and rewarded loads that report an
// advertisement or an error, and the advertisements' events. Every call and event is on the main
// thread. The game's own provider is HouseAdsService; the interface keeps the manager independent
// of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvel {

struct AdError {
    std::string message;
    std::string ToString() const { return message; }
};

struct AdValue {
    int64_t value = 0;
    std::string currencyCode;
};

// Anchored adaptive banner size, in canvas units of the full width.
struct AdSize {
    float width = 0;
    float height = 0;
};

enum class AdPosition : int32_t { Top = 0, Bottom = 1 };

// A loaded full-screen advertisement (interstitial or rewarded). Handlers left empty are skipped.
// Held by shared pointer: the service keeps the advertisement alive while it raises its events, so a
// handler may destroy and forget it.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual bool CanShowAd() const = 0;
    // onUserEarnedReward runs when a rewarded advertisement was watched to the end; an interstitial
    // never calls it.
    virtual void Show(std::function<void()> onUserEarnedReward = {}) = 0;
    virtual void Destroy() = 0;
    virtual std::string GetResponseInfo() const = 0;

    std::function<void(const AdValue&)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void LoadAd() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual std::string GetResponseInfo() const = 0;

    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;
    std::function<void(const AdValue&)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
};

// A load reports exactly one of the two.
using AdLoadCallback = std::function<void(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error)>;

class AdsService {
public:
    virtual ~AdsService() = default;
    virtual void SetRequestConfiguration(const std::vector<std::string>& testDeviceIds) = 0;
    virtual void SetRaiseAdEventsOnMainThread(bool onMainThread) = 0;
    virtual void Initialize(std::function<void()> onInitComplete) = 0;
    virtual AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth() const = 0;
    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual void LoadInterstitialAd(const std::string& adUnitId, AdLoadCallback callback) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId, AdLoadCallback callback) = 0;
    // Moves the service's own timers on; the ads manager calls it once per frame with real time.
    virtual void Tick(float realSeconds) = 0;
};

} // namespace Korvel
