#pragma once
// Every module of the engine in a world, each after the ones it uses (the UI draws through the
// rendering, the animation reads the library). Header only: the world's own library knows none of
// these modules, the program that includes this links them all.
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/detail/AnimationSystem.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/math/Vector.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/world/World.h"

namespace engine {

// designSize: the size every screen is laid out for.
inline void InstallStandardModules(World& world, Vec2 designSize) {
    world.Install<Preferences>();
    world.Install<PhysicsWorld>();
    world.Install<RenderSystem>(designSize);
    world.Install<AudioOutput>();
    world.Install<SoundLibrary>();
    world.Install<AnimationLibrary>();
    world.Install<AnimationSystem>();
    world.Install<UiSystem>();
    world.Install<HttpClient>();
}

} // namespace engine
