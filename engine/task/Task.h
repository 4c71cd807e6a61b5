#pragma once
// Coroutine tasks. A task starts running when called and runs until its first wait; awaiting it
// suspends the caller until it ends and hands over its value or its error. A task that nobody awaits
// keeps running on its own ("forget") and logs an error that escapes it.
#include "engine/task/detail/Coroutine.h"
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
        template <class P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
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

template <class T = void> class Task;

namespace detail {
template <class T> struct TaskPromise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object();
    template <class U> void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
};
template <> struct TaskPromise<void> : PromiseBase {
    Task<void> get_return_object();
    void return_void() {}
};

// Owns the coroutine until it ends or is let go; shared by every Task<T>.
template <class Promise> class TaskHandle {
public:
    TaskHandle() = default;
    TaskHandle(TaskHandle&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    TaskHandle& operator=(TaskHandle&& o) noexcept {
        if (this != &o) {
            Release();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~TaskHandle() { Release(); }

    bool IsDone() const { return !h_ || h_.done(); }
    // Lets the task run on by itself.
    void Forget() { Release(); }

    bool await_ready() const noexcept { return !h_ || h_.done(); }
    void await_suspend(std::coroutine_handle<> caller) noexcept { h_.promise().continuation = caller; }

protected:
    explicit TaskHandle(std::coroutine_handle<Promise> h) : h_(h) {}
    void RethrowError() const {
        if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
    }
    void Release() {
        if (!h_) return;
        if (h_.done()) {
            if (!h_.promise().continuation && h_.promise().error) ReportForgottenError(h_.promise().error);
            h_.destroy();
        } else {
            h_.promise().detached = true;
        }
        h_ = {};
    }
    std::coroutine_handle<Promise> h_;
};
} // namespace detail

template <class T> class [[nodiscard]] Task : public detail::TaskHandle<detail::TaskPromise<T>> {
public:
    using promise_type = detail::TaskPromise<T>;
    Task() = default;
    T await_resume() {
        this->RethrowError();
        return std::move(*this->h_.promise().value);
    }

private:
    friend struct detail::TaskPromise<T>;
    explicit Task(std::coroutine_handle<promise_type> h) : detail::TaskHandle<promise_type>(h) {}
};

template <> class [[nodiscard]] Task<void> : public detail::TaskHandle<detail::TaskPromise<void>> {
public:
    using promise_type = detail::TaskPromise<void>;
    Task() = default;
    void await_resume() { RethrowError(); }

private:
    friend struct detail::TaskPromise<void>;
    explicit Task(std::coroutine_handle<promise_type> h) : detail::TaskHandle<promise_type>(h) {}
};

namespace detail {
template <class T> Task<T> TaskPromise<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
} // namespace detail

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
        entry_.outcome = &outcome_;
        TaskScheduler::Instance().Add(std::move(entry_));
    }
    void await_resume() {
        if (outcome_.error) std::rethrow_exception(outcome_.error);
        if (outcome_.cancelled || TaskScheduler::IsCancelledNow(entry_)) throw OperationCanceled();
    }

private:
    WaitEntry entry_;
    WaitOutcome outcome_;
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
void RunInRoutine(const std::shared_ptr<CancellationState>& routine,
                  const std::function<Task<void>()>& factory);

} // namespace engine
