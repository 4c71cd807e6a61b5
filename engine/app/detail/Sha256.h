#pragma once
// SHA-256 and HMAC-SHA-256 in plain C++, so that every build (native and the browser's) computes the
// same digests without a crypto library.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using Sha256Bytes = std::array<std::uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void Add(std::string_view bytes);
    // The digest of everything added; the object starts over afterwards.
    Sha256Bytes Finish();

    static Sha256Bytes Of(std::string_view bytes);

private:
    void Compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_{};
    std::array<std::uint8_t, 64> block_{};
    std::size_t blockSize_ = 0;
    std::uint64_t totalBytes_ = 0;
};

Sha256Bytes HmacSha256(std::string_view key, std::string_view message);

// Lowercase hexadecimal digits of bytes.
std::string HexOf(const std::uint8_t* bytes, std::size_t count);

} // namespace engine
