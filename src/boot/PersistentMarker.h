#pragma once
// Marks its object to survive the loading of later scenes: the global managers' objects carry it.
#include "engine/scene/Component.h"

namespace Korvel {

class PersistentMarker : public engine::Component {
    TUMBRA_COMPONENT(PersistentMarker)
public:
    void Start() override;
};

} // namespace Korvel
