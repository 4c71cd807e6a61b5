/*
 * A callback queue shared between threads: producers append under a lock and the draining thread
 * takes the whole list.
 */
#include "cloud/FirebaseManager.h"

namespace Korvel {

void FirebaseManager::AddCallBack(std::function<void()> callBack) {
    if (!callBack) return;
    std::lock_guard lock(queueLock_);
    mainThreadCallBackList.push_back(std::move(callBack));
}

void FirebaseManager::RunMainThreadCallBack() {
    std::vector<std::function<void()>> batch;
    {
        // Held for the swap only: a callback that calls AddCallBack locks this same mutex and
        // would deadlock otherwise.
        std::lock_guard lock(queueLock_);
        batch.swap(mainThreadCallBackList);
    }
    for (auto& callBack : batch)
        callBack();
}

size_t FirebaseManager::QueuedCallBackCount() const {
    std::lock_guard lock(queueLock_);
    return mainThreadCallBackList.size();
}

} // namespace Korvel
