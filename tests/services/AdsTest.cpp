/*
 * Runs the advertising manager on the house service in simulated time, from start-up through
 * loading and showing to closing. A test sets up with MakeAds or AdsReady, makes a request, lets
 * time pass, then reads the manager, the units requested from the service, the log, the sound and
 * the recorded screen. The waits follow from Quick: a load takes 0.1 s and an advertisement lasts
 * 5 s.
 */
#include "ServicesFixture.h"

using Korvel::HouseAdsSettings;

namespace {

class AdsTest : public ServicesTest {};

TEST_F(AdsTest, StartUpIsAskedForEverySecondUntilTheServiceAnswers) {
    HouseAdsSettings settings = Quick();
    settings.initDelay = 3;
    MakeAds(settings);
    ads->StartAdsInit();
    // 2.9 s and then 0.2 s more fall on either side of the 3 s delay. Asking every second gives
    // requests at about 0, 1 and 2 s and perhaps one at 3 s, hence three or four.
    Seconds(2.9);
    EXPECT_FALSE(ads->IsInit());
    Seconds(0.2);
    ASSERT_TRUE(ads->IsInit());
    EXPECT_GE(house->InitializeRequestCount(), 3);
    EXPECT_LE(house->InitializeRequestCount(), 4);
    // The five identifiers come from MakeAds.
    EXPECT_EQ(house->TestDeviceIds().size(), 5u);
    EXPECT_TRUE(house->RaisesEventsOnMainThread());
    EXPECT_EQ(Lines("Admob Init", engine::LogLevel::Info), 1);
    // The answer loads the rewarded advertisement; asking again later only sets the configuration.
    Seconds(2);
    EXPECT_TRUE(ads->IsRewardAdLoaded());
    // Compared after a second StartAdsInit, which must not ask the service again once it is up.
    const int asked = house->InitializeRequestCount();
    ads->StartAdsInit();
    Seconds(2);
    EXPECT_EQ(house->InitializeRequestCount(), asked);
}

TEST_F(AdsTest, TheChosenSetOfIdentifiersIsUsedForEveryKind) {
    for (bool useTest : {true, false}) {
        SCOPED_TRACE(useTest);
        MakeAds();
        Korvel::AdUnitSettings units;
        units.isUseTestId = useTest;
        units.aosTestIDContainer = {"test/banner", "test/interstitial", "test/rewarded"};
        units.aosIDContainer = {"live/banner", "live/interstitial", "live/rewarded"};
        // Must come before StartAdsInit, because the service's answer at once requests the
        // rewarded unit by its identifier. That is also why the rewarded unit comes first in the
        // expected list.
        ads->ApplySettings(units);
        ads->StartAdsInit();
        Seconds(0.05);
        ads->LoadInterstitialAd();
        ads->LoadBannerAd();
        const std::string set = useTest ? "test/" : "live/";
        EXPECT_EQ(house->RequestedUnits(),
                  (std::vector<std::string>{set + "rewarded", set + "interstitial", set + "banner"}));
        // Removes this pass's manager, and the short step lets the removal happen, so the next
        // pass starts with one of its own.
        engine::Destroy(&ads->gameObject());
        Seconds(0.05);
    }
}

TEST_F(AdsTest, ARewardedRequestWithoutAnAdvertisementRunsTheFailureAction) {
    struct Case {
        const char* name;
        bool started;
        // How many requests ShowRewardedAd itself adds. After start-up the first load is already
        // counted, so the total goes from 1 to 2.
        size_t newLoads;
    } cases[] = {{"before start-up: nothing is loaded", false, 0},
                 {"after start-up, before the first load answered: a second load starts", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeAds();
        if (c.started) {
            ads->StartAdsInit();
            Seconds(0.05); // up, the first load on its way
        }
        const size_t loads = house->RequestedUnits().size();
        int rewards = 0, failures = 0;
        ads->ShowRewardedAd([&] { ++rewards; }, [&] { ++failures; });
        // Checked without stepping the clock: the failure action runs inside the call. The sound
        // stays untouched, since nothing was shown.
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(rewards, 0);
        EXPECT_EQ(house->RequestedUnits().size(), loads + c.newLoads);
        EXPECT_EQ(sound->starts, 0);
        ads->ShowRewardedAd(); // no actions at all is fine too
        engine::Destroy(&ads->gameObject());
        Seconds(0.05);
    }
}

TEST_F(AdsTest, AWatchedAdvertisementRestoresTheSoundRewardsThenLoadsTheNextOnClosing) {
    AdsReady();
    int rewards = 0;
    // Starts as true, so it ends false only if the reward action ran and found the sound already
    // restored.
    bool silentAtReward = true;
    ads->ShowRewardedAd([&] {
        ++rewards;
        silentAtReward = sound->silent;
    });
    EXPECT_TRUE(sound->silent);
    EXPECT_TRUE(view.card);
    ads->ShowRewardedAd([&] { ++rewards; }); // a second tap while it plays changes nothing
    house->CloseShowingAd();                 // refused before the end
    // At 4.9 s of 5 the card is still up and nothing is earned; the next 0.2 s passes the end. The
    // total of one also shows that neither the second tap nor the early close had an effect.
    Seconds(4.9);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(view.card);
    EXPECT_GT(view.countdown, 0);
    Seconds(0.2);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(silentAtReward);
    // Fails only if a second unit was requested and loaded before the card was closed, as the next
    // load belongs to the closing.
    EXPECT_FALSE(ads->IsRewardAdLoaded() && house->RequestedUnits().size() > 1);
    house->CloseShowingAd();
    EXPECT_FALSE(view.card);
    // The second request goes out within the close itself; its answer needs the 0.1 s load time.
    EXPECT_EQ(house->RequestedUnits().size(), 2u);
    EXPECT_FALSE(sound->silent);
    Seconds(0.2);
    EXPECT_TRUE(ads->IsRewardAdLoaded());
    EXPECT_EQ(Lines("Rewarded ad full screen content closed.", engine::LogLevel::Info), 1);
}

TEST_F(AdsTest, AnAdvertisementThatFailsToOpenRestoresTheSoundAndLoadsTheNext) {
    AdsReady();
    // Detached only after the load, so the advertisement is ready and just the opening fails.
    screen.Detach(); // nowhere to show it
    int rewards = 0, failures = 0;
    ads->ShowRewardedAd([&] { ++rewards; }, [&] { ++failures; });
    // One start and one end: the sound is silenced before the opening is tried and restored when
    // it fails.
    EXPECT_EQ(sound->starts, 1);
    EXPECT_EQ(sound->ends, 1);
    EXPECT_FALSE(sound->silent);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(failures, 0); // the failure action is for an advertisement that is not ready
    EXPECT_EQ(Lines("Rewarded ad failed to open full screen content with error : ", engine::LogLevel::Info),
              1);
    EXPECT_EQ(house->RequestedUnits().size(), 2u);
}

TEST_F(AdsTest, LoadsFailAtTheFillRateAndAreOnlyLogged) {
    HouseAdsSettings settings = Quick();
    // At a fill rate of 0 start-up still succeeds, but each load is answered with "No fill".
    settings.fillRate = 0;
    MakeAds(settings);
    ads->StartAdsInit();
    Seconds(1);
    EXPECT_TRUE(ads->IsInit());
    EXPECT_FALSE(ads->IsRewardAdLoaded());
    EXPECT_EQ(Lines("Rewarded ad failed to load an ad with error : No fill", engine::LogLevel::Info), 1);
    EXPECT_EQ(house->RequestedUnits().size(), 1u); // nothing retries by itself
}

TEST_F(AdsTest, TheBannerShowsAtTheTopWhenLoadedAndHidesOnEveryLeavingEvent) {
    AdsReady();
    ads->LoadBannerAd();
    Seconds(0.2);
    EXPECT_TRUE(ads->IsShowBanner());
    EXPECT_TRUE(view.banner);
    house->ClickBanner();
    // A click is one of the leaving events: the manager no longer counts the banner as shown,
    // though the strip is checked only after DestroyBannerView.
    EXPECT_FALSE(ads->IsShowBanner());
    EXPECT_EQ(Lines("Banner view was clicked.", engine::LogLevel::Info), 1);
    ads->DestroyBannerView();
    EXPECT_FALSE(view.banner);

    // Changes the settings of the running service, so one test covers both a filled and an
    // unfilled load. A failed banner is logged as an error, a failed rewarded load only as
    // information.
    house->Settings().fillRate = 0;
    ads->LoadBannerAd();
    Seconds(0.2);
    EXPECT_FALSE(ads->IsShowBanner());
    EXPECT_EQ(Lines("Banner view failed to load an ad with error : No fill", engine::LogLevel::Error), 1);
}

TEST_F(AdsTest, AnInterstitialIsCountedSilencesTheSoundAndIsReplacedAfterClosing) {
    AdsReady();
    std::vector<std::string> events;
    ads->sendAnalyticsEvent = [&](const std::string& e) { events.push_back(e); };
    ads->ShowInterstitialAd(); // none loaded yet: loads one
    EXPECT_EQ(Lines("Interstitial AD Not Loaded", engine::LogLevel::Info), 1);
    Seconds(0.2);
    ads->ShowInterstitialAd();
    // Only the second call showed something, so a single event is sent; the first found nothing
    // loaded.
    EXPECT_EQ(events, std::vector<std::string>{"view_interstitial_ads"});
    EXPECT_TRUE(sound->silent);
    // Past the 5 s length, because a close before the end is refused.
    Seconds(5.1);
    house->CloseShowingAd();
    EXPECT_FALSE(sound->silent);
    // One load came from the first, empty call and one from the closing.
    EXPECT_EQ(Lines("Loading the interstitial ad.", engine::LogLevel::Info), 2);
}

TEST_F(AdsTest, AdvertisingWaitsWhileConsentDoesNotAllowIt) {
    // The other tests here have no consent manager in the scene, and start-up goes ahead; with one
    // that has no answer, the service is not asked even once.
    engine::GameObject::Create("Consent").AddComponent<Korvel::GDPRManager>(); // no answer yet
    MakeAds();
    ads->StartAdsInit();
    Seconds(2);
    EXPECT_EQ(house->InitializeRequestCount(), 0);
    EXPECT_FALSE(ads->IsInit());
    EXPECT_EQ(Lines("Advertising is off", engine::LogLevel::Warning), 1);
}

} // namespace
