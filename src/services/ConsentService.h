#pragma once
// What the consent step asks of a consent service: update the consent information, show the
// consent form when this user needs one, answer whether advertisements may be requested and whether
// a form is available, and show the privacy options form. Completions carry an error or nothing.
// The game's own service is HouseConsentService.
#include <functional>
#include <optional>
#include <string>

namespace Korvel {

struct FormError {
    std::string Message;
};

using ConsentCallback = std::function<void(std::optional<FormError> error)>;

class ConsentService {
public:
    virtual ~ConsentService() = default;
    // With default request parameters.
    virtual void Update(ConsentCallback onUpdated) = 0;
    virtual void LoadAndShowConsentFormIfRequired(ConsentCallback onDismissed) = 0;
    virtual bool CanRequestAds() const = 0;
    virtual bool IsConsentFormAvailable() const = 0;
    virtual void ShowPrivacyOptionsForm(ConsentCallback onDismissed) = 0;
};

} // namespace Korvel
