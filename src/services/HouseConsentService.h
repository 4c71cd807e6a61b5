#pragma once
// The game's own consent service. The settings say whether this user needs a form; the player's
// answer is stored in the preferences ("consentDecision") and asked again only from the privacy
// options. Advertisements may be requested once no form is needed or the player has answered: the
// game's house advertisements use no personal data, so declining keeps them, as a refusal keeps
// non-personalised advertising elsewhere. The form is drawn by the interface layer (ConsentFormView).
#include <memory>

#include "services/ConsentFormView.h"
#include "services/ConsentService.h"
#include "services/HouseConsentSettings.h"
#include "services/ViewSlot.h"

namespace Korvel {

class HouseConsentService : public ConsentService {
public:
    static constexpr const char* KeyConsentDecision = "consentDecision";

    explicit HouseConsentService(HouseConsentSettings settings);
    ~HouseConsentService() override;
    HouseConsentService(const HouseConsentService&) = delete;
    HouseConsentService& operator=(const HouseConsentService&) = delete;

    void Update(ConsentCallback onUpdated) override;
    void LoadAndShowConsentFormIfRequired(ConsentCallback onDismissed) override;
    bool CanRequestAds() const override;
    bool IsConsentFormAvailable() const override;
    void ShowPrivacyOptionsForm(ConsentCallback onDismissed) override;

    [[nodiscard]] ViewSlot<ConsentFormView>::Attachment AttachView(ConsentFormView& view) {
        return view_.Attach(view);
    }
    HouseConsentSettings& Settings() { return settings; }
    ConsentDecision Decision() const;

private:
    enum class Status { Unknown, NotRequired, Required, Obtained };
    void Ask(ConsentFormKind kind, ConsentCallback onDismissed);

    HouseConsentSettings settings;
    Status status = Status::Unknown;
    bool updated = false;
    ViewSlot<ConsentFormView> view_;
    // A form still on screen may answer after the service is gone; it reaches the service through this.
    std::shared_ptr<HouseConsentService*> self;
};

} // namespace Korvel
