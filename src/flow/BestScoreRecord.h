#pragma once
// Where the game flow reads and writes the player's stored best score. The user record provides it
// once it exists; without one the stored best reads 0 and nothing is written.
#include <cstdint>
#include <functional>
#include <string>

namespace Korvel::Tumbra {

class BestScoreRecord {
public:
    virtual ~BestScoreRecord() = default;
    virtual int32_t StoredBestScore() const = 0;
    // Saves at once. Exactly one of the two callbacks runs, later, on the main thread.
    virtual void SaveBestScore(int32_t score, std::function<void()> onSuccess,
                               std::function<void(const std::string& error)> onFailure) = 0;
};

} // namespace Korvel::Tumbra
