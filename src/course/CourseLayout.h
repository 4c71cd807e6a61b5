#pragma once
// The authored course as read from data/course/: settings of the whole ring, and per ground its
// stages (one character per row), coin sets and trigger places. The builder lays the scene out from
// it; the validator checks it before anything is built.
#include <string>
#include <vector>

#include "core/Enums.h"

namespace Korvel::Tumbra {

// What a character of a stage line stands for.
enum class RowKind : char {
    Plain = '=',
    Gap = '_',
    Thorn = '^',
    Pad = 'J',
    Walkway = '>',
    Tutorial = 't',    // a plain row with the tutorial trigger over it
    HideChecker = 'h', // a plain row with the previous-row trigger over it
};
bool IsRowKind(char c);
bool IsHazard(RowKind kind);

struct CourseSettings {
    float cellSize = 0.5f; // a row is one cell along the running direction
    int rows = 20;         // rows of every stage; a side of the play area is rows x cellSize
    // The map manager's show and hide settings.
    float showAnimationDuration = 0.3f;
    float showCellPosX = 3;
    float showCellPosY = 3;
    float hideAnimationDuration = 0.12f;
    float hideCellPosX = -3;
    float hideCellPosY = -3;
    // The runner the stages are made fair for (its template has the same figures).
    float runnerMass = 1;
    float runnerLength = 0.5f;
    float runnerHeight = 0.5f;
    // Fairness: the shortest takeoff window, and the time a runner needs after landing before it can
    // jump again, both at the highest running speed.
    float minTakeoffWindow = 0.1f;
    float reactionTime = 0.2f;
    float thornHeight = 0.4f;
    float coinHeight = 0.9f; // default height of a coin above the floor
};

struct PadLanding {
    GroundType ground = GroundType::Down;
    int row = 0;
};

struct StageLayout {
    MapType mapType = MapType::None;
    std::string rows;
    std::vector<PadLanding> landings; // one per pad, in row order
    int line = 0;
};

struct CoinLayout {
    int row = 0;
    float height = 0;
};

struct CoinSetLayout {
    CoinType coinType = CoinType::Custom;
    std::vector<CoinLayout> coins;
    int line = 0;
};

struct GroundLayout {
    std::string file;
    GroundType groundType = GroundType::Down;
    DirectionType directionType = DirectionType::None;
    int nextRow = 0; // where the next-ground trigger stands
    float ratio = 0.7f;
    float offset = 1.8f;
    std::vector<StageLayout> stages;
    std::vector<CoinSetLayout> coinSets;
};

struct CourseLayout {
    std::string file;
    CourseSettings settings;
    std::vector<GroundLayout> grounds;

    const GroundLayout* FindGround(GroundType groundType) const;
};

GroundType OppositeGround(GroundType groundType);

} // namespace Korvel::Tumbra
