#pragma once
// SHA-256 of bytes, as 64 lowercase hexadecimal digits: what run records use to tell content and
// damage apart.
#include <string>
#include <string_view>

#include "engine/app/detail/Sha256.h"

namespace engine {

class Digest {
public:
    void Add(std::string_view bytes) { sha_.Add(bytes); }
    // The digest of everything added; the object is spent afterwards.
    std::string Hex();

    static std::string Of(std::string_view bytes);

private:
    Sha256 sha_;
};

} // namespace engine
