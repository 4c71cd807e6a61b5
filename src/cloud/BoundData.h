#pragma once
// Values of the user record that know their database path: changed locally, or through the pending
// batch, where the local value follows only once the batch holding the entry has been written.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "util/Helper.h"

namespace Korvel {

template <class T> class NumberData {
public:
    NumberData() = default;
    NumberData(std::string path, T value) : path_(std::move(path)), value_(std::make_shared<T>(value)) {}

    const std::string& Path() const { return path_; }
    T Value() const { return *value_; }

    void UpdateLocalData(T value) { *value_ = value; }
    // NaN (what a missing number reads as) becomes 0; anything else is truncated toward zero.
    void UpdateLocalData(double value);
    // failedCallback: the batch holding the entry could not be written (the local value stays).
    void UpdateServerData(T value, std::function<void()> callback, bool isSave,
                          std::function<void()> failedCallback = {});

private:
    std::string path_;
    // Shared with the write's callback, so a record rebuilt meanwhile leaves nothing dangling.
    std::shared_ptr<T> value_ = std::make_shared<T>(0);
};

using IntData = NumberData<int32_t>;
using LongData = NumberData<int64_t>;

class LastUpdateTimeData {
public:
    LastUpdateTimeData() = default;
    // Starts at the server clock's now.
    explicit LastUpdateTimeData(std::string path);

    void UpdateLocalData(const std::string& dateTimeString) { *lastUpdateTime_ = dateTimeString; }
    void UpdateServerData(std::function<void()> callback, bool isSave);
    void UpdateServerData(DateTime targetTime, std::function<void()> callback, bool isSave);
    // The stored time; the earliest representable one when absent or unreadable.
    DateTime LastUpdateTime() const;
    // True when the stored text had to be repaired.
    bool CheckDateTimeFormat();
    std::string ToString() const;
    const std::string& Text() const { return *lastUpdateTime_; }

private:
    void Queue(const std::string& text, std::function<void()> callback, bool isSave);
    std::string path_;
    std::shared_ptr<std::string> lastUpdateTime_ = std::make_shared<std::string>();
};

} // namespace Korvel
