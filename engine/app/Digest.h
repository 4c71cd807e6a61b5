#pragma once
// SHA-256 of bytes, as 64 lowercase hexadecimal digits: what run records use to tell content and
// damage apart.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Digest {
public:
    Digest();
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    void Add(std::string_view bytes);
    // The digest of everything added; the object is spent afterwards.
    std::string Hex();

    static std::string Of(std::string_view bytes);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace engine
