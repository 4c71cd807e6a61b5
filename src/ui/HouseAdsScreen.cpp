/*
 * Draws the house advertisements and sends the player's clicks back to the service that supplies
 * them. The screen attaches itself as the service's view, trying again each frame while it has no
 * attachment. The service then drives the display: it shows a card, counts it down and hides it,
 * or shows and hides the banner strip. The click handlers only inform the service and change
 * nothing on the screen themselves.
 */
#include "ui/HouseAdsScreen.h"

#include <cmath>
#include <string>

#include "audio/HelperButton.h"
#include "core/GlobalManagerTable.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/GlobalAdsManager.h"
#include "services/HouseAdsService.h"

namespace Korvel::Tumbra {

// Copies the scene references only; a clone starts without a provider or attachment and gets its
// own in Start or Update.
HouseAdsScreen::HouseAdsScreen(const HouseAdsScreen& o)
    : engine::Component(o), card(o.card), headlineText(o.headlineText), bodyText(o.bodyText),
      countdownText(o.countdownText), rewardText(o.rewardText), testBadge(o.testBadge),
      closeButton(o.closeButton), cardButton(o.cardButton), bannerStrip(o.bannerStrip),
      bannerText(o.bannerText), bannerButton(o.bannerButton) {}

void HouseAdsScreen::RemapReferences(const engine::CloneMap& map) {
    map.Apply(card);
    map.Apply(headlineText);
    map.Apply(bodyText);
    map.Apply(countdownText);
    map.Apply(rewardText);
    map.Apply(testBadge);
    map.Apply(closeButton);
    map.Apply(cardButton);
    map.Apply(bannerStrip);
    map.Apply(bannerText);
    map.Apply(bannerButton);
}

void HouseAdsScreen::Start() {
    if (engine::Button* b = closeButton.Get()) b->onClick.AddListener(DefaultClickSoundAction());
    // Like the two handlers below, this one asks for the provider at the moment of the click
    // rather than capturing it, and does nothing when there is none.
    if (engine::Button* b = closeButton.Get())
        b->onClick.AddListener([this] {
            if (HouseAdsService* p = Provider()) p->CloseShowingAd();
        });
    if (engine::Button* b = cardButton.Get())
        b->onClick.AddListener([this] {
            if (HouseAdsService* p = Provider()) p->ClickShowingAd();
        });
    if (engine::Button* b = bannerButton.Get())
        b->onClick.AddListener([this] {
            if (HouseAdsService* p = Provider()) p->ClickBanner();
        });
    TryAttach();
}

// The ads manager may arrive after the screen (it lives with the app, the screen with a scene).
void HouseAdsScreen::Update() {
    if (!attachment.IsAttached()) TryAttach();
}

void HouseAdsScreen::TryAttach() {
    GlobalAdsManager* ads = GlobalManagerTable::AdsManager();
    if (!ads) return;
    // Null when the ads manager runs another kind of service; the screen then stays unattached and
    // a later Update tries again.
    provider = dynamic_cast<HouseAdsService*>(&ads->Service());
    if (provider) attachment = provider->AttachView(*this);
}

// A card that is unset or already destroyed counts as not shown.
bool HouseAdsScreen::IsCardShown() const {
    return card && card->activeSelf();
}
bool HouseAdsScreen::IsBannerShown() const {
    return bannerStrip && bannerStrip->activeSelf();
}

void HouseAdsScreen::ShowAdCard(const AdCardContent& content, float length) {
    if (engine::Text* t = headlineText.Get()) t->SetText(content.headline);
    if (engine::Text* t = bodyText.Get()) t->SetText(content.body);
    if (engine::Text* t = rewardText.Get())
        t->SetText(content.isRewarded ? "Watch to the end to continue" : "Advertisement");
    // Set either way, so the badge of an earlier test advertisement does not stay on a normal one.
    if (engine::GameObject* badge = testBadge.Get()) badge->SetActive(content.isTest);
    if (engine::GameObject* c = card.Get()) c->SetActive(true);
    // Puts the countdown and close button into their starting state, replacing what the previous
    // card left. A length of 0 offers the close button at once.
    SetAdCountdown(length);
}

// The countdown and the close button exclude each other: the button appears only when no time is
// left.
void HouseAdsScreen::SetAdCountdown(float secondsLeft) {
    const bool watched = secondsLeft <= 0;
    if (engine::Text* t = countdownText.Get()) {
        t->gameObject().SetActive(!watched);
        // Rounded up, so 4.2 s reads 5 and 0.3 s reads 1; the number does not reach 0 while the
        // player still has to wait.
        t->SetText(std::to_string(static_cast<int>(std::ceil(secondsLeft))));
    }
    if (engine::Button* b = closeButton.Get()) b->gameObject().SetActive(watched);
}

// Only hides the card; its texts stay until the next ShowAdCard overwrites them.
void HouseAdsScreen::HideAdCard() {
    if (engine::GameObject* c = card.Get()) c->SetActive(false);
}

void HouseAdsScreen::ShowBannerStrip(const std::string& text, float height) {
    engine::GameObject* strip = bannerStrip.Get();
    if (!strip) return;
    // Only the height comes from the caller; the width keeps its scene value. Size and text are
    // set before the strip is activated, so it appears complete.
    if (auto* rt = strip->GetComponent<engine::RectTransform>()) rt->sizeDelta = {rt->sizeDelta.x, height};
    if (engine::Text* t = bannerText.Get()) t->SetText(text);
    strip->SetActive(true);
}

void HouseAdsScreen::HideBannerStrip() {
    if (engine::GameObject* strip = bannerStrip.Get()) strip->SetActive(false);
}

} // namespace Korvel::Tumbra
