#pragma once
// A component on an animator's object that answers the events marked in its animation states, as an
// alternative to registering callbacks on the animator. Copies made by Instantiate keep working, since
// nothing points at the original.
#include <string>

namespace engine {

class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    // Returns true when the name was one of this component's operations.
    virtual bool OnAnimationEvent(const std::string& name) = 0;
};

} // namespace engine
