#pragma once
// The screen the game's own consent service asks the player on, implemented by the interface layer.
// The screen answers once, with the player's choice.
#include <functional>
#include <string>

namespace Korvel {

enum class ConsentDecision : int32_t { Unknown = 0, Accepted = 1, Declined = 2 };

enum class ConsentFormKind : int32_t {
    Consent = 0,        // the first question, before any advertisement is requested
    PrivacyOptions = 1, // the same choice again, from the settings
};

class ConsentFormView {
public:
    virtual ~ConsentFormView() = default;
    virtual void ShowConsentForm(ConsentFormKind kind, ConsentDecision current,
                                 std::function<void(ConsentDecision)> onAnswer) = 0;
};

} // namespace Korvel
