#pragma once
// The game flow's stored best score over the user record, kept on the device as well: a best set
// while the back end cannot be reached, or whose write fails or does not answer in time, stays on
// the device and is sent at the next login. The best run of each day is kept the same way for the
// day's ranking.
#include "core/EventListener.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"
#include "flow/BestScoreRecord.h"

namespace Korvel::Tumbra {

class UserBestScoreRecord : public engine::Component, public BestScoreRecord, public EventListener {
    TUMBRA_COMPONENT(UserBestScoreRecord)
public:
    // Real time a write of the user record may take before the device's copy is all there is.
    double saveTimeoutSeconds = 10;

    UserBestScoreRecord() = default;
    UserBestScoreRecord(const UserBestScoreRecord& o)
        : engine::Component(o), BestScoreRecord(o), EventListener(o),
          saveTimeoutSeconds(o.saveTimeoutSeconds) {}

    // The higher of the user record's and the device's.
    int32_t StoredBestScore() const override;
    // The device keeps the score at once; the user record is written when the cloud is up. A write
    // that fails or stays unanswered leaves the score marked for the next login and still counts as
    // kept.
    void SaveBestScore(int32_t score, std::function<void()> onSuccess,
                       std::function<void(const std::string& error)> onFailure) override;

    void Awake() override { RegisterEvents(); }

protected:
    void AddEvents() override;

private:
    void OnGameOver();
    engine::Task<void> GiveUpLater(std::function<void(bool sent)> answer);
};

} // namespace Korvel::Tumbra
