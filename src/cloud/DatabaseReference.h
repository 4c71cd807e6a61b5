#pragma once
// A node of a database instance as the REST protocol reaches it: the instance's base URL with its
// own query (the instance name "ns=" of a shared server; nothing for a host of its own) and a path.
#include <string>
#include <vector>

namespace Korvel {

class DatabaseReference {
public:
    DatabaseReference() = default;
    // "http://127.0.0.1:8787/?ns=User3" or "https://tumbra-user3.example.com".
    explicit DatabaseReference(const std::string& instanceUrl);

    DatabaseReference Child(const std::string& path) const;
    // The path without empty segments or slashes at either end; "" for the root.
    const std::string& Path() const { return path_; }
    bool IsValid() const { return !base_.empty(); }

    // base/path.json?<instance query>&<extra>, every path segment percent-encoded.
    std::string RestUrl(const std::vector<std::pair<std::string, std::string>>& parameters = {}) const;

    // "a//b/" -> "a/b".
    static std::string NormalizePath(const std::string& path);

private:
    std::string base_;
    std::string query_;
    std::string path_;
};

} // namespace Korvel
