#include "engine/task/Cancellation.h"

#include "engine/task/TaskScheduler.h"

namespace engine {

bool CancellationState::IsCancelled() const {
    for (const CancellationState* s = this; s; s = s->parent.get())
        if (s->cancelled) return true;
    return false;
}

CancellationTokenSource::CancellationTokenSource() : state_(std::make_shared<CancellationState>()) {}

std::unique_ptr<CancellationTokenSource> CancellationTokenSource::CreateLinked(const CancellationToken& token) {
    auto source = std::make_unique<CancellationTokenSource>();
    source->state_->parent = token.State();
    return source;
}

void CancellationTokenSource::Cancel() {
    if (disposed_) throw ObjectDisposed("CancellationTokenSource");
    if (state_->cancelled) return;
    state_->cancelled = true;
    TaskScheduler::Instance().OnCancelled();
}

CancellationToken CancellationTokenSource::Token() const {
    if (disposed_) throw ObjectDisposed("CancellationTokenSource");
    return CancellationToken(state_);
}

} // namespace engine
