#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "backend/Settings.h"

// The operator's commands on a data folder: read, write or delete a node of an instance, bypassing
// the rules as the operator may.
namespace tumbra::server {

struct AdminRequest {
    std::string verb; // get, set or delete
    std::string instance;
    std::string path;
    std::string json; // for set
};

// Prints the node (get) or what was written (set, delete) as JSON; returns the exit code, with a
// message on `err` when it fails.
int RunAdmin(const backend::Settings& settings, const AdminRequest& request, std::ostream& out,
             std::ostream& err);

} // namespace tumbra::server
