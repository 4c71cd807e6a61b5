#pragma once
// One read of a node: whether it exists, and its content as raw JSON text.
#include <string>

namespace Korvel {

struct DataSnapshot {
    std::string Key; // the last path segment; "" for the root
    bool Exists = false;
    std::string RawJson = "null";

    const std::string& GetRawJsonValue() const { return RawJson; }
};

} // namespace Korvel
