/*
 * Decides whether advertisements may be requested, from the settings and an answer kept in the
 * preferences. Update works out the status, and LoadAndShowConsentFormIfRequired then shows a form
 * only if that status is Required. Both forms go through Ask, which stores the answer and reports
 * back through the callback.
 */
#include "services/HouseConsentService.h"

#include <utility>

#include "engine/prefs/Preferences.h"

namespace Korvel {

const HouseConsentSettings& HouseConsentSettings::Load() {
    static const HouseConsentSettings fallback;
    const HouseConsentSettings* loaded = ConfigAsset<HouseConsentSettings>::Get(ResourcePath);
    return loaded ? *loaded : fallback;
}

HouseConsentService::HouseConsentService(HouseConsentSettings s)
    : settings(std::move(s)), self(std::make_shared<HouseConsentService*>(this)) {
    // An answer from an earlier session holds until the next update says otherwise.
    if (Decision() != ConsentDecision::Unknown) status = Status::Obtained;
}

HouseConsentService::~HouseConsentService() = default;

ConsentDecision HouseConsentService::Decision() const {
    const int stored = engine::Preferences::Instance().GetInt(KeyConsentDecision, 0);
    if (stored == static_cast<int>(ConsentDecision::Accepted)) return ConsentDecision::Accepted;
    if (stored == static_cast<int>(ConsentDecision::Declined)) return ConsentDecision::Declined;
    // Nothing stored, or a number that matches neither answer, reads as not yet asked.
    return ConsentDecision::Unknown;
}

void HouseConsentService::Update(ConsentCallback onUpdated) {
    // An error leaves the status untouched, so an answer from an earlier session still allows
    // requests.
    if (!settings.updateError.empty()) {
        if (onUpdated) onUpdated(FormError{settings.updateError});
        return;
    }
    updated = true;
    if (!settings.formRequired)
        status = Status::NotRequired;
    else
        status = Decision() == ConsentDecision::Unknown ? Status::Required : Status::Obtained;
    if (onUpdated) onUpdated(std::nullopt);
}

void HouseConsentService::LoadAndShowConsentFormIfRequired(ConsentCallback onDismissed) {
    // With no form due, the callback runs inside this call and without an error.
    if (status != Status::Required) {
        if (onDismissed) onDismissed(std::nullopt);
        return;
    }
    Ask(ConsentFormKind::Consent, std::move(onDismissed));
}

void HouseConsentService::ShowPrivacyOptionsForm(ConsentCallback onDismissed) {
    if (!IsConsentFormAvailable()) {
        if (onDismissed) onDismissed(FormError{"No privacy options form is offered to this user"});
        return;
    }
    Ask(ConsentFormKind::PrivacyOptions, std::move(onDismissed));
}

void HouseConsentService::Ask(ConsentFormKind kind, ConsentCallback onDismissed) {
    ConsentFormView* view = view_.Get();
    // The status stays as it was, so the form can be asked for again once a view is attached.
    if (!view) {
        if (onDismissed) onDismissed(FormError{"No screen to show the consent form on"});
        return;
    }
    // The form may be answered after the service is gone; then nothing is stored, but the callback
    // still runs.
    std::weak_ptr<HouseConsentService*> weak = self;
    view->ShowConsentForm(
        kind, Decision(), [weak, onDismissed = std::move(onDismissed)](ConsentDecision answer) {
            // A form closed without an answer changes nothing.
            if (auto service = weak.lock(); service && answer != ConsentDecision::Unknown) {
                engine::Preferences::Instance().SetInt(KeyConsentDecision, static_cast<int>(answer));
                engine::Preferences::Instance().Save();
                // Only an open requirement is settled here. Changing an answer through the privacy
                // options stores it and leaves the status alone.
                if ((*service)->status == Status::Required) (*service)->status = Status::Obtained;
            }
            if (onDismissed) onDismissed(std::nullopt);
        });
}

bool HouseConsentService::CanRequestAds() const {
    // Obtained means that an answer exists, whether accepted or declined.
    return status == Status::NotRequired || status == Status::Obtained;
}

bool HouseConsentService::IsConsentFormAvailable() const {
    // Stays false until an Update has succeeded, even if a stored answer already allows requests.
    return updated && settings.formRequired;
}

} // namespace Korvel
