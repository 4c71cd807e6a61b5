#pragma once

#include <string>
#include <string_view>

// Small wrappers over OpenSSL for the sign-in service. Byte strings are carried in std::string.
// Every function throws std::runtime_error when OpenSSL fails, so a broken random source or
// digest can never silently yield a weak secret.
namespace tumbra::backend::crypto {

std::string RandomBytes(std::size_t count);
// Letters and digits, drawn without bias; used for user ids.
std::string RandomAlphanumeric(std::size_t count);

std::string Sha256(std::string_view data);
std::string HmacSha256(std::string_view key, std::string_view data);
std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations,
                         std::size_t length);

// Compares in time that depends only on the lengths, so a secret cannot be guessed byte by byte.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

std::string Base64UrlEncode(std::string_view bytes);
// Unpadded base64url as JWTs use it; false on any character outside the alphabet.
bool Base64UrlDecode(std::string_view text, std::string& bytes);

std::string HexEncode(std::string_view bytes);

} // namespace tumbra::backend::crypto
