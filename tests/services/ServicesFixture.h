/*
 * Sets up the service tests and turns what the managers do to sound and screen into plain fields.
 * SetUp makes only the log capture and the sound; a test then calls MakeAds for a bare manager or
 * AdsReady for one that can show a rewarded advertisement at once. Preferences are emptied before
 * and after each test, because a stored consent answer would change the next one.
 */
#pragma once
// The advertising and consent managers on the game's own providers, with a recording screen and a
// stand-in for the sound, on the simulated clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/AdsSoundTarget.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/GameObject.h"
#include "services/AdsView.h"
#include "services/ConsentFormView.h"
#include "services/GDPRManager.h"
#include "services/GlobalAdsManager.h"
#include "services/HouseAdsService.h"
#include "services/HouseConsentService.h"
#include "tests/support/FullWorldFixture.h"

// Counts the silences asked of the sound; silent is true between a start and an end.
class SoundStandIn : public engine::Component, public Korvel::AdsSoundTarget {
    TUMBRA_COMPONENT(SoundStandIn)
public:
    // Counted apart from silent, so a doubled start or end shows up even when the flag looks
    // right.
    int starts = 0, ends = 0;
    bool silent = false;
    void OnAdsStartSound() override {
        ++starts;
        silent = true;
    }
    void OnAdsEndSound() override {
        ++ends;
        silent = false;
    }
};

struct RecordingAdsView : Korvel::AdsView {
    bool card = false, banner = false;
    // Stays at -1 until a card is shown, then starts at the full length. Hiding the card leaves
    // the last value.
    float countdown = -1;
    void ShowAdCard(const Korvel::AdCardContent&, float length) override {
        card = true;
        countdown = length;
    }
    void SetAdCountdown(float secondsLeft) override { countdown = secondsLeft; }
    void HideAdCard() override { card = false; }
    void ShowBannerStrip(const std::string&, float) override { banner = true; }
    void HideBannerStrip() override { banner = false; }
};

// Answers every form with the choice set here.
struct AnsweringFormView : Korvel::ConsentFormView {
    // Set it before the form is shown; Unknown plays a form closed without an answer.
    Korvel::ConsentDecision answer = Korvel::ConsentDecision::Accepted;
    std::vector<Korvel::ConsentFormKind> shown;
    void ShowConsentForm(Korvel::ConsentFormKind kind, Korvel::ConsentDecision,
                         std::function<void(Korvel::ConsentDecision)> onAnswer) override {
        shown.push_back(kind);
        // Answers before the show call returns, so whatever follows the answer also runs inside
        // it. The kind is recorded first and is there by then.
        onAnswer(answer);
    }
};

class ServicesTest : public FullWorldTest {
protected:
    void SetUp() override {
        FullWorldTest::SetUp();
        log = std::make_unique<engine::LogCapture>();
        engine::Preferences::Instance().DeleteAll();
        sound = &engine::GameObject::Create("Sound").AddComponent<SoundStandIn>();
    }
    void TearDown() override {
        log.reset();
        engine::Preferences::Instance().DeleteAll();
        FullWorldTest::TearDown();
    }
    // Each call makes a new manager and service and points ads and house at them; a test that
    // calls it repeatedly destroys the earlier object itself. The service pointer is taken before
    // the move and is good only as long as the manager keeps the service.
    Korvel::GlobalAdsManager& MakeAds(Korvel::HouseAdsSettings settings = Quick()) {
        ads = &engine::GameObject::Create("Ads").AddComponent<Korvel::GlobalAdsManager>();
        Korvel::AdUnitSettings units;
        // The order in each set is banner, interstitial, rewarded.
        units.aosTestIDContainer = {"test/banner", "test/interstitial", "test/rewarded"};
        units.aosIDContainer = {"live/banner", "live/interstitial", "live/rewarded"};
        units.testDeviceIds = {"A", "B", "C", "D", "E"};
        ads->ApplySettings(units);
        auto service = std::make_unique<Korvel::HouseAdsService>(settings, "device");
        house = service.get();
        ads->SetService(std::move(service));
        return *ads;
    }
    // Start-up answers without delay, a load takes 0.1 s and an advertisement runs 5 s, so 0.3 s
    // covers start-up and the first load.
    static Korvel::HouseAdsSettings Quick() {
        Korvel::HouseAdsSettings s;
        s.initDelay = 0;
        s.loadDelay = 0.1f;
        s.length = 5;
        return s;
    }
    // Ads up with a rewarded advertisement loaded and a screen to show it on.
    void AdsReady() {
        MakeAds();
        // The attachment is kept in screen so that a test can detach it to leave the service
        // without a view.
        screen = house->AttachView(view);
        ads->StartAdsInit();
        Seconds(0.3);
        ASSERT_TRUE(ads->IsRewardAdLoaded());
    }
    void Seconds(double s) { eng().StepSeconds(s); }
    // Counts the captured lines of exactly this level that contain the text anywhere, since the
    // capture began or was last cleared.
    int Lines(const std::string& text, engine::LogLevel level) const {
        int n = 0;
        for (const auto& line : log->Lines())
            n += line.level == level && line.text.find(text) != std::string::npos;
        return n;
    }

    std::unique_ptr<engine::LogCapture> log;
    SoundStandIn* sound = nullptr;
    Korvel::GlobalAdsManager* ads = nullptr;
    Korvel::HouseAdsService* house = nullptr;
    // Declared before screen, so that the attachment, destroyed first, does not outlive the view
    // it refers to.
    RecordingAdsView view;
    Korvel::ViewSlot<Korvel::AdsView>::Attachment screen;
};
