#pragma once
// Coroutine tasks. A task starts running when called and runs until its first wait; awaiting it
// suspends the caller until it ends and hands over its value or its error. A task that nobody awaits
// keeps running on its own ("forget") and logs an error that escapes it.
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "engine/task/Cancellation.h"
#include "engine/task/TaskScheduler.h"

namespace engine {

namespace detail {
// Logs an error that escaped a task nobody awaited; cancellations are normal endings and stay quiet.
void ReportForgottenError(std::exception_ptr error);

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    bool detached = false;

    std::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            PromiseBase& p = h.promise();
            if (p.continuation) return p.continuation;
            if (p.detached) {
                if (p.error) ReportForgottenError(p.error);
                h.destroy();
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
};
} // namespace detail

template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::PromiseBase {
        std::optional<T> value;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        template <class U>
        void return_value(U&& v) {
            value.emplace(std::forward<U>(v));
        }
    };

    Task() = default;
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Release();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Task() { Release(); }

    bool IsDone() const { return !h_ || h_.done(); }
    // Lets the task run on by itself.
    void Forget() { Release(); }

    bool await_ready() const noexcept { return !h_ || h_.done(); }
    void await_suspend(std::coroutine_handle<> caller) noexcept { h_.promise().continuation = caller; }
    T await_resume() {
        auto& p = h_.promise();
        if (p.error) std::rethrow_exception(p.error);
        return std::move(*p.value);
    }

private:
    explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
    void Release() {
        if (!h_) return;
        if (h_.done()) {
            if (!h_.promise().continuation && h_.promise().error) detail::ReportForgottenError(h_.promise().error);
            h_.destroy();
        } else {
            h_.promise().detached = true;
        }
        h_ = {};
    }
    std::coroutine_handle<promise_type> h_;
};

template <>
class [[nodiscard]] Task<void> {
public:
    struct promise_type : detail::PromiseBase {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        void return_void() {}
    };

    Task() = default;
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Release();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Task() { Release(); }

    bool IsDone() const { return !h_ || h_.done(); }
    void Forget() { Release(); }

    bool await_ready() const noexcept { return !h_ || h_.done(); }
    void await_suspend(std::coroutine_handle<> caller) noexcept { h_.promise().continuation = caller; }
    void await_resume() {
        if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
    }

private:
    explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
    void Release() {
        if (!h_) return;
        if (h_.done()) {
            if (!h_.promise().continuation && h_.promise().error) detail::ReportForgottenError(h_.promise().error);
            h_.destroy();
        } else {
            h_.promise().detached = true;
        }
        h_ = {};
    }
    std::coroutine_handle<promise_type> h_;
};

// An awaitable wait handed to the scheduler.
class WaitAwaiter {
public:
    explicit WaitAwaiter(WaitEntry entry) : entry_(std::move(entry)) {}
    bool await_ready() {
        if (TaskScheduler::IsCancelledNow(entry_)) return true;
        if (entry_.kind == WaitKind::Condition && entry_.condition && (*entry_.condition)()) return true;
        return false;
    }
    void await_suspend(std::coroutine_handle<> h) {
        entry_.handle = h;
        entry_.cancelledFlag = &cancelled_;
        TaskScheduler::Instance().Add(std::move(entry_));
    }
    void await_resume() {
        if (cancelled_ || TaskScheduler::IsCancelledNow(entry_)) throw OperationCanceled();
    }

private:
    WaitEntry entry_;
    bool cancelled_ = false;
};

// Waits of the task system. Each also ends with OperationCanceled when the token is cancelled or the
// routine it runs in is stopped.
WaitAwaiter NextFrame(CancellationToken token = {}, TaskPhase phase = TaskPhase::Update);
WaitAwaiter WaitSeconds(double seconds, CancellationToken token = {});     // game time
WaitAwaiter WaitRealSeconds(double seconds, CancellationToken token = {}); // ignores the time scale
WaitAwaiter WaitUntil(std::function<bool()> condition, CancellationToken token = {});
WaitAwaiter WaitWhile(std::function<bool()> condition, CancellationToken token = {});
// Waits a number of frames (at least one).
Task<void> WaitFrames(int frames, CancellationToken token = {});

// Runs a factory's task inside a fresh routine context; the routine stops when the state is cancelled.
void RunInRoutine(const std::shared_ptr<CancellationState>& routine, const std::function<Task<void>()>& factory);

} // namespace engine
