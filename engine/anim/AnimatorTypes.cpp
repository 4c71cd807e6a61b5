/*
 * Checks a name against the two hashes in a snapshot of an animator's state.
 */
#include "engine/anim/AnimatorTypes.h"

#include "engine/anim/detail/AnimationHash.h"

namespace engine {

bool AnimatorStateInfo::IsName(const std::string& name) const {
    // With nothing playing both hashes are 0, so no name may match.
    if (shortNameHash == 0 && fullPathHash == 0) return false;
    std::int32_t h = AnimationHash(name);
    return h == shortNameHash || h == fullPathHash;
}

} // namespace engine
