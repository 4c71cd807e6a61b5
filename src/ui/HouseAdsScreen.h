#pragma once
// Where the game's own advertisements appear: a full-screen card over everything with a countdown
// that turns into a close button once the card was watched, and a banner strip along the top. It
// attaches itself to the ads manager's house provider and answers its close and click requests.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "services/AdsView.h"
#include "services/ViewSlot.h"

namespace engine {
class Button;
class Text;
} // namespace engine

namespace Korvel {
class HouseAdsService;
}

namespace Korvel::Tumbra {

class HouseAdsScreen : public engine::Component, public AdsView {
    TUMBRA_COMPONENT(HouseAdsScreen)
public:
    HouseAdsScreen() = default;
    // A copy attaches itself when it starts.
    HouseAdsScreen(const HouseAdsScreen& o);

    // Set by the builder.
    engine::Ref<engine::GameObject> card;
    engine::Ref<engine::Text> headlineText, bodyText, countdownText, rewardText;
    engine::Ref<engine::GameObject> testBadge;
    engine::Ref<engine::Button> closeButton, cardButton;
    engine::Ref<engine::GameObject> bannerStrip;
    engine::Ref<engine::Text> bannerText;
    engine::Ref<engine::Button> bannerButton;

    void ShowAdCard(const AdCardContent& content, float length) override;
    void SetAdCountdown(float secondsLeft) override;
    void HideAdCard() override;
    void ShowBannerStrip(const std::string& text, float height) override;
    void HideBannerStrip() override;

    bool IsAttached() const { return attachment.IsAttached(); }
    bool IsCardShown() const;
    bool IsBannerShown() const;

    void Start() override;
    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    // The provider, while the attachment holds.
    HouseAdsService* Provider() const { return attachment.IsAttached() ? provider : nullptr; }
    void TryAttach();

    HouseAdsService* provider = nullptr;
    ViewSlot<AdsView>::Attachment attachment;
};

} // namespace Korvel::Tumbra
