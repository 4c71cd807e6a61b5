/*
 * Builds, steps and tears down a world while keeping the thread's current-world pointer on it,
 * because engine code finds its state through that pointer. Construction and teardown switch the
 * pointer by hand, stepping does it through a Scope. Installed modules sit in an owning list,
 * which gives the teardown order, and in a table by type slot, which serves lookups.
 */
#include "engine/world/World.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <string>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/TaskScheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/detail/TweenManager.h"

namespace engine {

thread_local World* World::current_ = nullptr;

namespace detail {
std::size_t NewTypeSlot() {
    // Atomic, since worlds on different threads may ask for new slots at the same moment.
    static std::atomic<std::size_t> next{0};
    return next++;
}

void MissingModule(std::string_view module) {
    std::string name(module);
    int status = 0;
    if (char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
        name = readable;
        std::free(readable);
    }
    std::fprintf(stderr, "engine: the current world has no module %s installed\n", name.c_str());
    std::abort();
}

void NoCurrentWorld() {
    std::fprintf(stderr, "engine: no world is current on this thread (build an engine::World first)\n");
    std::abort();
}
} // namespace detail

World::World() {
    World* previous = current_;
    current_ = this; // the core's constructors already belong to this world
    time_ = std::make_unique<TimeState>();
    input_ = std::make_unique<InputState>();
    tasks_.reset(new TaskScheduler());
    tweens_.reset(new TweenManager());
    scenes_.reset(new SceneManager());
    loop_.reset(new Engine(*this));
    // With no earlier world on this thread, the new one stays current.
    if (previous) current_ = previous;
}

World::~World() {
    // Destroying the current world leaves null behind, not a dangling pointer.
    World* previous = current_ == this ? nullptr : current_;
    current_ = this;
    // Objects first, while every module they reach in their hooks is still there.
    tasks_->CancelAll();
    tweens_->KillAll();
    scenes_->Clear();
    // Hooks run by Clear may have started new tasks or tweens, so both are ended again while the
    // modules still exist.
    tasks_->CancelAll();
    tweens_->KillAll();
    locals_.clear();
    while (!installed_.empty()) {
        std::unique_ptr<WorldModule> last = std::move(installed_.back());
        installed_.pop_back();
        // Emptied before the module dies, so a lookup during its destructor gives null, while
        // modules installed earlier are still found.
        for (auto& m : bySlot_)
            if (m == last.get()) m = nullptr;
        last.reset();
    }
    loop_.reset();
    scenes_.reset();
    tweens_.reset();
    tasks_.reset();
    input_.reset();
    time_.reset();
    current_ = previous;
}

void World::Put(std::size_t slot, std::unique_ptr<WorldModule> module, const char* name) {
    // Slot numbers are shared by the whole process, so the table can have null gaps: slot 5 in an
    // empty table makes six entries.
    if (slot >= bySlot_.size()) bySlot_.resize(slot + 1, nullptr);
    if (bySlot_[slot]) {
        std::fprintf(stderr, "engine: module %s is installed twice in one world\n", name);
        std::abort();
    }
    bySlot_[slot] = module.get();
    installed_.push_back(std::move(module));
}

void World::Step() {
    Scope scope(*this);
    loop_->Step();
}

void World::StepFrames(int frames) {
    Scope scope(*this);
    loop_->StepFrames(frames);
}

void World::StepSeconds(double seconds) {
    Scope scope(*this);
    loop_->StepSeconds(seconds);
}

} // namespace engine
