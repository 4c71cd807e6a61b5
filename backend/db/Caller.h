#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tumbra::backend {

// Who makes a database request, as the rules see it.
struct Caller {
    bool signedIn = false;
    std::string uid;
    std::string provider;
    // The operator passes every rule, as the hosted database's administrator credentials do.
    bool isOperator = false;
    // The client's network address, for the per-address write limit; empty when unknown.
    std::string address;

    // The rules' `auth` variable: null for a caller who is not signed in.
    nlohmann::json AuthObject() const {
        if (!signedIn) return nullptr;
        return {{"uid", uid},
                {"provider", provider},
                {"token", {{"firebase", {{"sign_in_provider", provider}}}}}};
    }
};

} // namespace tumbra::backend
