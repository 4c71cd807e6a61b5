#pragma once
// One engine world: the frame loop and every module of engine state (time, random numbers, input,
// tasks, tweens, the scenes and their objects, then whatever the program installs: physics,
// rendering, sound, animation, preferences, UI). The core is built in a fixed order and each
// installed module after it, in the order of installation; the world tears down the other way
// round, after its objects, tasks and tweens are gone, so nothing outlives what it points into.
//
// Several worlds can exist in one process and share nothing. Engine code reaches the world it runs
// in through World::Current(), which the world's own Step and teardown set; a program with one
// world makes it current once. The current world is per thread, so worlds can also run side by side
// on threads of their own.
#include <cstddef>
#include <memory>
#include <random>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class Engine;
class SceneManager;
class TaskScheduler;
class TweenManager;
struct TimeState;
struct InputState;
class World;

// Base of the modules a world owns. A module gets its world in its constructor and joins the frame
// loop there (with FrameHook handles it keeps), so it leaves the loop when it is destroyed.
class WorldModule {
public:
    virtual ~WorldModule() = default;
};

namespace detail {
// Every module type (and every per-world slot type) gets a small number of its own the first time it
// is used; worlds keep their modules in a table by that number. The numbering is the same for every
// world of the process, so it is process-wide by nature.
std::size_t NewTypeSlot();
template <class T> std::size_t TypeSlot() {
    static const std::size_t slot = NewTypeSlot();
    return slot;
}
[[noreturn]] void MissingModule(std::string_view module);
[[noreturn]] void NoCurrentWorld();
} // namespace detail

class World {
public:
    // Builds the core: time, random numbers, input, tasks, tweens, scenes, frame loop. The first
    // world of a thread becomes its current world.
    World();
    // Destroys every object (their hooks still see every module), ends every task and tween, then
    // destroys the installed modules in reverse order, then the core in reverse order.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world engine code runs in on this thread; stops the program with a message when there is none.
    static World& Current() {
        if (!current_) detail::NoCurrentWorld();
        return *current_;
    }
    static World* TryCurrent() { return current_; }
    void MakeCurrent() { current_ = this; }
    bool IsCurrent() const { return current_ == this; }

    // Makes a world current for a scope, and the previous one current again afterwards.
    class Scope {
    public:
        explicit Scope(World& world) : previous_(current_) { current_ = &world; }
        ~Scope() { current_ = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        World* previous_;
    };

    // Builds a module of this world as M(world, args...). A module is installed once; installing it
    // again is a programming error and stops the program. Modules keep their constructors private and
    // befriend World, so only a world makes them.
    template <class M, class... Args> M& Install(Args&&... args) {
        static_assert(std::is_base_of_v<WorldModule, M>);
        Scope scope(*this);
        std::unique_ptr<M> module(new M(*this, std::forward<Args>(args)...));
        M& ref = *module;
        Put(detail::TypeSlot<M>(), std::move(module), typeid(M).name());
        return ref;
    }
    template <class M> M* Find() const {
        std::size_t slot = detail::TypeSlot<M>();
        return slot < bySlot_.size() ? static_cast<M*>(bySlot_[slot]) : nullptr;
    }
    // The installed module; stops the program, naming it, when this world has none.
    template <class M> M& Get() const {
        if (M* m = Find<M>()) return *m;
        detail::MissingModule(typeid(M).name());
    }

    // Per-world state that is no module: the content folder and the application's state, and the
    // game's configuration, style and caches of found components. Made on first use, destroyed with
    // the world after its objects. One value of each type T; only the thread the world runs on uses it.
    template <class T> T& Local() {
        std::size_t slot = detail::TypeSlot<LocalSlot<T>>();
        if (slot >= locals_.size()) locals_.resize(slot + 1);
        if (!locals_[slot]) locals_[slot] = std::make_unique<LocalSlot<T>>();
        return static_cast<LocalSlot<T>&>(*locals_[slot]).value;
    }

    // The core, always present.
    Engine& loop() const { return *loop_; }
    SceneManager& scenes() const { return *scenes_; }
    TaskScheduler& tasks() const { return *tasks_; }
    TweenManager& tweens() const { return *tweens_; }
    TimeState& time() const { return *time_; }
    InputState& input() const { return *input_; }
    std::mt19937_64& random() { return random_; }

    // Identities of this world's objects and stamps of its transform changes: counted per world, so
    // that a world replays the same way whatever other worlds do.
    int NextInstanceId() { return nextInstanceId_++; }
    unsigned long long NextTransformStamp() { return ++lastTransformStamp_; }

    // One frame (or several) of this world's loop, with this world current meanwhile.
    void Step();
    void StepFrames(int frames);
    void StepSeconds(double seconds);

private:
    template <class T> struct LocalSlot : WorldModule { T value{}; };
    void Put(std::size_t slot, std::unique_ptr<WorldModule> module, const char* name);

    static thread_local World* current_;

    std::unique_ptr<TimeState> time_;
    std::mt19937_64 random_;
    std::unique_ptr<InputState> input_;
    std::unique_ptr<TaskScheduler> tasks_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Engine> loop_;
    std::vector<std::unique_ptr<WorldModule>> installed_; // in order of installation
    std::vector<WorldModule*> bySlot_;
    std::vector<std::unique_ptr<WorldModule>> locals_;
    int nextInstanceId_ = 1;
    unsigned long long lastTransformStamp_ = 0;
};

} // namespace engine
