#pragma once
// What the course needs of the run: the item in effect, the rounds passed, the runners by id and
// whether the tutorial is done. The game flow and the runner registry provide the real answers; until
// one is in the scene the course reads a run that has just begun with no item in effect.
#include <cstdint>

#include "core/Enums.h"

namespace Korvel::Tumbra {

class CourseRunner;

class CourseRunState {
public:
    virtual ~CourseRunState() = default;
    virtual ItemType CurrentItemType() const = 0;
    virtual int32_t UserRoundCount() const = 0;

    // The first CourseRunState component of the loaded scenes, or nullptr.
    static CourseRunState* Find();
    static ItemType ItemInEffect();
    static int32_t Rounds();
    // The runner registered under the id (searched among the scene's runners).
    static CourseRunner* FindRunner(int32_t id);
    // The stored flag of the user's local data: true once the tutorial has been shown (false while
    // no data manager is up, as on a device that never stored it).
    static bool IsShowTutorial();
};

} // namespace Korvel::Tumbra
