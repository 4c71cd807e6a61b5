#pragma once
// Helper::ExecutePost for any record: its fields as a JSON object.
#include "engine/task/Task.h"
#include "util/FieldJson.h"
#include "util/Helper.h"

namespace Korvel {

template <FieldRecord R>
engine::Task<void> Helper::ExecutePost(std::string hostUrl, std::string resource, const R& postData,
                                       std::function<void()> successCallback,
                                       std::function<void()> failCallback) {
    return ExecutePostJson(std::move(hostUrl), std::move(resource), ToJson(postData).dump(),
                           std::move(successCallback), std::move(failCallback));
}

} // namespace Korvel
