#pragma once
// How the game's own consent service answers (asset data/consent/HouseConsent.json): whether this
// user lives where a consent form is required, and, for tests and fault drills, an update error.
#include <string>

#include "util/ConfigAsset.h"

namespace Korvel {

struct HouseConsentSettings {
    static constexpr const char* ResourcePath = "consent/HouseConsent";
    // The shipped asset; the defaults below while it is missing or malformed.
    static const HouseConsentSettings& Load();

    bool formRequired = true;
    // Not empty: every update fails with this message.
    std::string updateError;

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("formRequired", self.formRequired);
        visit("updateError", self.updateError);
    }
};

} // namespace Korvel
