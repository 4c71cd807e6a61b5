/*
 * Cancelling sets a single flag, and linked states find it by walking up their parents, so a
 * parent needs no list of what hangs below it.
 */
#include "engine/task/Cancellation.h"

#include "engine/task/TaskScheduler.h"

namespace engine {

bool CancellationState::Cancel() {
    if (cancelled_) return false;
    // Set before the scheduler is told, because OnCancelled picks its waits by IsCancelled.
    cancelled_ = true;
    // Outside any world (a source cancelled after its world is gone) there is no wait left to end.
    if (World* world = World::TryCurrent()) world->tasks().OnCancelled();
    return true;
}

bool CancellationState::IsCancelled() const {
    for (const CancellationState* s = this; s; s = s->parent.get())
        if (s->cancelled_) return true;
    return false;
}

CancellationTokenSource::CancellationTokenSource() : state_(std::make_shared<CancellationState>()) {}

std::unique_ptr<CancellationTokenSource>
CancellationTokenSource::CreateLinked(const CancellationToken& token) {
    auto source = std::make_unique<CancellationTokenSource>();
    // A token without a state leaves the parent null, so the source is then cancelled only by
    // itself.
    source->state_->parent = token.State();
    return source;
}

void CancellationTokenSource::Cancel() {
    if (disposed_) throw ObjectDisposed("CancellationTokenSource");
    state_->Cancel();
}

CancellationToken CancellationTokenSource::Token() const {
    if (disposed_) throw ObjectDisposed("CancellationTokenSource");
    return CancellationToken(state_);
}

} // namespace engine
