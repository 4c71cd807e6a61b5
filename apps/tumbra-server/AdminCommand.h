#pragma once

#include <iosfwd>
#include <string>

#include "backend/Settings.h"
#include "backend/analytics/AnalyticsService.h"
#include "common/Result.h"

// The operator's commands on a data folder: read, write or delete a node of an instance, bypassing
// the rules as the operator may, and export the analytics events.
namespace tumbra::server {

struct AdminRequest {
    std::string verb; // get, set, delete or export-analytics
    std::string instance;
    std::string path;
    std::string json; // for set
};

// Prints the node (get), what was written (set, delete) or the events as JSON. Fails with a 4xx
// code when the request or the data folder named is wrong, with another code when the work failed.
common::Status RunAdmin(const backend::Settings& settings, const AdminRequest& request, std::ostream& out);

} // namespace tumbra::server
