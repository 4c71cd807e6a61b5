#pragma once
// The persistent keeper of the player's advertising consent: runs the consent step before any
// advertisement is requested, starts advertising when it ends with permission, and opens the privacy
// options form from the settings.
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "services/ConsentService.h"

namespace Korvel {

class GDPRManager : public engine::Component {
    TUMBRA_COMPONENT(GDPRManager)
public:
    GDPRManager() = default;
    // A copy makes its own service when it wakes.
    GDPRManager(const GDPRManager& o) : engine::Component(o) {}
    ~GDPRManager() override;

    void UpdateConsentInfo();
    // Set once the step ended with permission to request advertisements; never cleared.
    bool IsEndGDPR() const { return isEndGDPR; }
    bool CanOpenPrivacyOptionForm() const;
    void OpenPrivacyOptionForm();
    // The service's answer, for the ads manager's start-up.
    bool CanRequestAds() const;

    // The consent service: the game's own unless one was given before waking.
    ConsentService& Service();
    void SetService(std::unique_ptr<ConsentService> consentService);

    void Awake() override { Service(); }

private:
    std::unique_ptr<ConsentService> service;
    bool isEndGDPR = false;
    ConsentCallback onPrivacyOptionFormDismissed; // made once, reused
};

} // namespace Korvel
