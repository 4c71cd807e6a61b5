#pragma once
// Every kind of row a stage line can hold, one row each: its character, the stage type named after
// it, the floor under it, the physics layer and the builder of the device it puts on the course, how
// that device is drawn, and what the validator and the bots make of it. The layout, the builder, the
// validator and the bots all read it, so a new hazard is one row here with its builder and its look.
#include <span>

#include "core/Enums.h"
#include "course/CourseLayout.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
}

namespace Korvel::Tumbra {

struct HazardRow;

// The rows one device covers, from the stage's start.
struct RowStretch {
    float first = 0;
    float rows = 1;
};

// What the course builder lays for each kind of device, in the stage it is building.
class RowDevices {
public:
    virtual ~RowDevices() = default;
    virtual void Gap(const HazardRow& kind, RowStretch where) = 0;
    virtual void Thorn(const HazardRow& kind, RowStretch where) = 0;
    virtual void Pad(const HazardRow& kind, RowStretch where) = 0;
    virtual void TutorialTrigger(const HazardRow& kind, RowStretch where) = 0;
    virtual void HideTrigger(const HazardRow& kind, RowStretch where) = 0;
};

enum class RowFloor : char {
    None,    // nothing to stand on (a gap: the bridge item lays one)
    Tile,    // a cell
    Walkway, // a cell that moves the runner along
};

struct HazardRow {
    using Build = void (RowDevices::*)(const HazardRow& kind, RowStretch where);
    // size is the device's length along the ground and its height (or thickness) inward.
    using Look = void (*)(engine::GameObject& visual, engine::Vec2 size, engine::Vec2 along,
                          engine::Vec2 inward);

    RowKind kind = RowKind::Plain; // its character in a stage line
    const char* name = "";
    MapType mapType = MapType::None; // the stage type named after it, None when none is
    RowFloor floor = RowFloor::Tile;
    bool joins = false;          // neighbouring rows of the kind make one device
    const char* layer = nullptr; // the physics layer of its device; nullptr when it lays none
    Build build = nullptr;
    Look look = nullptr; // nullptr: its device is not drawn (a trigger)
    // The runner clears it only by a jump: the validator measures the jump over it, no stage ends on
    // one, and the bots look out for it.
    bool hazard = false;
    // It stands above the floor, so a jump clears it with less room; the bot looks for it at its
    // middle height as well as at the floor.
    bool raised = false;
    // The next-ground trigger may stand over it.
    bool triggerMayStand = false;
};

std::span<const HazardRow> HazardRows();
// nullptr when no kind uses the character.
const HazardRow* FindHazardRow(char c);
// The row of a stage line's character, read as a plain row when no kind uses it.
const HazardRow& HazardRowOf(char c);

// The physics masks the bots look through: every hazard, and the raised ones alone.
struct HazardMasks {
    int hazards = 0;
    int raised = 0;
};
HazardMasks BotHazardMasks();

} // namespace Korvel::Tumbra
