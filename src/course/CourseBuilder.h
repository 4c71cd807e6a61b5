#pragma once
// Lays the authored course out in the active scene: the four grounds with every stage, row, cell and
// device, the coin sets, the item holders, the map manager and the coin controller, all switched off
// until the map manager shows them. The game scene calls it once; nothing is created afterwards.
#include <filesystem>
#include <string>
#include <vector>

#include "common/Result.h"
#include "course/CourseLayout.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace Korvel::Tumbra {

class CoinController;
class Ground;
class GroundStageFactory;
class MapManager;
class ObjectPool;

struct BuiltCourse {
    engine::GameObject* root = nullptr;
    MapManager* mapManager = nullptr;
    CoinController* coinController = nullptr;
    ObjectPool* objectPool = nullptr;
    GroundStageFactory* factory = nullptr;
    std::vector<Ground*> grounds; // in the order of the course file
};

// The shipped course file, "course/course.txt" under the content folder.
std::filesystem::path CourseFile();

// Loads and checks the course against the shipped configuration; fails with a message listing every
// problem (file, ground, stage and rule), a heading line and one indented line each, when it may not
// be built.
common::Result<CourseLayout> LoadCheckedCourse(const std::filesystem::path& courseFile = CourseFile());

BuiltCourse BuildCourse(const CourseLayout& layout, engine::Transform* parent = nullptr);

// LoadCheckedCourse, then BuildCourse; nothing is built when the course fails its check.
common::Result<BuiltCourse> BuildCourseFromContent(engine::Transform* parent = nullptr);

} // namespace Korvel::Tumbra
