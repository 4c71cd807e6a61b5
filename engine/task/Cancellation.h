#pragma once
// Cancellation sources and tokens. Cancelling a source ends, at once, every wait of the task system
// that carries its token: the waiting coroutine resumes with OperationCanceled.
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

struct OperationCanceled : std::runtime_error {
    OperationCanceled() : std::runtime_error("The operation was canceled.") {}
};
struct ObjectDisposed : std::runtime_error {
    explicit ObjectDisposed(const std::string& what)
        : std::runtime_error("Cannot access a disposed object. Object name: '" + what + "'.") {}
};

// The stop shared by a source, its tokens and the waits that carry them.
class CancellationState {
public:
    CancellationState() = default;
    // A linked state is cancelled when its parent is.
    explicit CancellationState(std::shared_ptr<CancellationState> parent) : parent(std::move(parent)) {}

    // Cancels this state and ends, at once, every wait of the current world that carries it (or a
    // state linked below it). Returns false when it had been cancelled already.
    bool Cancel();
    // This state or one above it is cancelled.
    bool IsCancelled() const;

    std::shared_ptr<CancellationState> parent;

private:
    bool cancelled_ = false;
};

class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<CancellationState> s) : state_(std::move(s)) {}
    static CancellationToken None() { return {}; }
    bool IsCancellationRequested() const { return state_ && state_->IsCancelled(); }
    bool CanBeCanceled() const { return state_ != nullptr; }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw OperationCanceled();
    }
    const std::shared_ptr<CancellationState>& State() const { return state_; }

private:
    std::shared_ptr<CancellationState> state_;
};

class CancellationTokenSource {
public:
    CancellationTokenSource();
    // A source that is also cancelled when the token's source is.
    static std::unique_ptr<CancellationTokenSource> CreateLinked(const CancellationToken& token);
    CancellationTokenSource(const CancellationTokenSource&) = delete;
    CancellationTokenSource& operator=(const CancellationTokenSource&) = delete;

    void Cancel();
    bool IsCancellationRequested() const { return state_->IsCancelled(); }
    // Throws ObjectDisposed after Dispose, as a disposed source has no token to give.
    CancellationToken Token() const;
    void Dispose() { disposed_ = true; }
    bool IsDisposed() const { return disposed_; }
    const std::shared_ptr<CancellationState>& State() const { return state_; }

private:
    std::shared_ptr<CancellationState> state_;
    bool disposed_ = false;
};

} // namespace engine
