/*
 * Runs the consent step as a chain of callbacks: update the information, show the form if
 * required, then ask whether advertisements may be requested. Only a yes at the end starts
 * advertising and sets the finished flag; an error is logged and ends the chain.
 */
#include "services/GDPRManager.h"

#include "core/GlobalManagerTable.h"
#include "engine/log/Log.h"
#include "services/GlobalAdsManager.h"
#include "services/HouseConsentService.h"

namespace Korvel {

GDPRManager::~GDPRManager() = default;

// Built on first use, so a service given earlier through SetService is kept.
ConsentService& GDPRManager::Service() {
    if (!service) service = std::make_unique<HouseConsentService>(HouseConsentSettings::Load());
    return *service;
}

void GDPRManager::SetService(std::unique_ptr<ConsentService> consentService) {
    service = std::move(consentService);
}

void GDPRManager::UpdateConsentInfo() {
    // Answers may come after this component is destroyed, so each callback tests this reference
    // first.
    engine::Ref<GDPRManager> self(this);
    Service().Update([self](std::optional<FormError> updateError) {
        if (!self) return;
        if (updateError) {
            engine::Log::Error("Consent Update Failed Cause : " + updateError->Message);
            return;
        }
        self->Service().LoadAndShowConsentFormIfRequired([self](std::optional<FormError> formError) {
            if (!self) return;
            if (formError) {
                engine::Log::Info("Can not show Consent Form Cause : " + formError->Message);
                return;
            }
            if (!self->Service().CanRequestAds()) return;
            if (GlobalAdsManager* ads = GlobalManagerTable::AdsManager()) ads->StartAdsInit();
            self->isEndGDPR = true;
        });
    });
}

// Answers false without a service, since a const query does not create one.
bool GDPRManager::CanOpenPrivacyOptionForm() const {
    return service && service->IsConsentFormAvailable();
}

bool GDPRManager::CanRequestAds() const {
    return service && service->CanRequestAds();
}

void GDPRManager::OpenPrivacyOptionForm() {
    // The handler captures nothing, so one copy serves every opening.
    if (!onPrivacyOptionFormDismissed) {
        onPrivacyOptionFormDismissed = [](std::optional<FormError> error) {
            if (error) engine::Log::Error("Privacy Option Form Can not open cause : " + error->Message);
        };
    }
    Service().ShowPrivacyOptionsForm(onPrivacyOptionFormDismissed);
}

} // namespace Korvel
