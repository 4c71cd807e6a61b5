/*
 * Construction draws the id from the current world; destruction clears the shared life token.
 */
#include "engine/scene/Object.h"

#include "engine/world/World.h"

namespace engine {

Object::Object() : id_(World::Current().NextInstanceId()), life_(std::make_shared<LifeToken>()) {}

Object::~Object() {
    life_->alive = false;
}

} // namespace engine
