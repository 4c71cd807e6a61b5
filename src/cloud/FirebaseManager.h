#pragma once
// What the database and sign-in managers share: a main-thread queue that any thread may append to
// and the cloud core drains late in each frame, and the requests the manager has in flight.
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "cloud/CloudRequests.h"
#include "engine/scene/Component.h"

namespace Korvel {

class FirebaseManager : public engine::Component {
public:
    virtual void Init() {}
    // From any thread; a missing callback is ignored.
    void AddCallBack(std::function<void()> callBack);
    // Runs what was queued before the call, in order; what those callbacks queue runs next time.
    void RunMainThreadCallBack();
    size_t QueuedCallBackCount() const;
    bool IsUseable() const { return isUseable.load(); }

    void Update() override { requests.Poll(); }
    void OnDestroy() override { requests.CancelAll(); }

    // Every request gives up after this long and ends in its failure path.
    double timeoutSeconds = 10;

protected:
    std::atomic<bool> isUseable{false};
    CloudRequests requests;

private:
    mutable std::mutex queueLock_;
    std::vector<std::function<void()>> mainThreadCallBackList;
};

} // namespace Korvel
