/*
 * Holds the course's row kinds as one seven-entry table and answers questions about it. MakeTable
 * starts each entry from Row and sets only what differs from the HazardRow defaults. HazardRows
 * builds the table on first use, and the lookups by character and the bots' masks both walk that
 * same table, so they cannot disagree about a kind.
 */
#include "course/HazardTable.h"

#include <array>

#include "course/CourseLook.h"
#include "engine/physics/PhysicsLayers.h"

namespace Korvel::Tumbra {

namespace {

void PlankLook(engine::GameObject& visual, engine::Vec2 size, engine::Vec2 along, engine::Vec2 inward) {
    CourseLook::Plank(visual, size.x, size.y, along, inward);
}

void ThornLook(engine::GameObject& visual, engine::Vec2 size, engine::Vec2 along, engine::Vec2 inward) {
    CourseLook::Thorn(visual, size.x, size.y, along, inward);
}

// A pad is drawn from its length alone; size.y is dropped.
void PadLook(engine::GameObject& visual, engine::Vec2 size, engine::Vec2 along, engine::Vec2 inward) {
    CourseLook::Pad(visual, size.x, along, inward);
}

HazardRow Row(RowKind kind, const char* name, MapType mapType) {
    HazardRow row;
    row.kind = kind;
    row.name = name;
    row.mapType = mapType;
    return row;
}

std::array<HazardRow, 7> MakeTable() {
    HazardRow plain = Row(RowKind::Plain, "Plain", MapType::OneLine);
    plain.triggerMayStand = true;

    // With joins set, neighbouring gap rows become one device rather than one per row.
    HazardRow gap = Row(RowKind::Gap, "Gap", MapType::DeadZone);
    gap.floor = RowFloor::None;
    gap.joins = true;
    gap.layer = "DeadZone";
    gap.build = &RowDevices::Gap;
    gap.look = &PlankLook;
    gap.hazard = true;

    HazardRow thorn = Row(RowKind::Thorn, "Thorn", MapType::Thorn);
    thorn.layer = "Thorn";
    thorn.build = &RowDevices::Thorn;
    thorn.look = &ThornLook;
    thorn.hazard = true;
    thorn.raised = true;

    HazardRow pad = Row(RowKind::Pad, "Pad", MapType::Jump);
    pad.layer = "Trigger";
    pad.build = &RowDevices::Pad;
    pad.look = &PadLook;

    HazardRow walkway = Row(RowKind::Walkway, "Walkway", MapType::MovingWalk);
    walkway.floor = RowFloor::Walkway;
    walkway.triggerMayStand = true;

    HazardRow tutorial = Row(RowKind::Tutorial, "Tutorial", MapType::Tutorial);
    tutorial.layer = "Trigger";
    tutorial.build = &RowDevices::TutorialTrigger;

    HazardRow hide = Row(RowKind::HideChecker, "HideChecker", MapType::None);
    hide.layer = "Trigger";
    hide.build = &RowDevices::HideTrigger;

    return {plain, gap, thorn, pad, walkway, tutorial, hide};
}

} // namespace

// The table is static, so the span and the row pointers taken from it stay valid after the call.
std::span<const HazardRow> HazardRows() {
    static const std::array<HazardRow, 7> table = MakeTable();
    return table;
}

const HazardRow* FindHazardRow(char c) {
    for (const HazardRow& row : HazardRows())
        if (static_cast<char>(row.kind) == c) return &row;
    return nullptr;
}

// The fallback is whichever row comes first, so MakeTable must keep the plain row at the front.
const HazardRow& HazardRowOf(char c) {
    const HazardRow* row = FindHazardRow(c);
    return row ? *row : HazardRows().front();
}

// Only gap and thorn are hazards here, and only thorn is raised. If their layer bits were 256 and
// 512, hazards would be 768 and raised 512.
HazardMasks BotHazardMasks() {
    HazardMasks masks;
    for (const HazardRow& row : HazardRows()) {
        if (!row.hazard || !row.layer) continue;
        const int bit = engine::LayerMask::GetMask({row.layer});
        masks.hazards |= bit;
        if (row.raised) masks.raised |= bit;
    }
    return masks;
}

} // namespace Korvel::Tumbra
