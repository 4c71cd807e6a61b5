/*
 * Wraps OpenSSL's random source, digests, HMAC and PBKDF2, and implements the base64url and hex
 * text forms directly. Binary values travel in std::string with their length, so zero bytes are
 * ordinary data. A failing OpenSSL call becomes an exception, whereas undecodable text is an
 * expected case and yields false. The functions share no mutable state.
 */
#include "backend/auth/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace tumbra::backend::crypto {

namespace {

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// A character's position is its 6-bit value; Base64UrlValue is the inverse and must change with
// it.
constexpr std::string_view kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int Base64UrlValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

} // namespace

std::string RandomBytes(std::size_t count) {
    std::string out(count, '\0');
    // A count of zero skips the call and gives an empty string.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("the system random source failed");
    }
    return out;
}

std::string RandomAlphanumeric(std::size_t count) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    out.reserve(count);
    // Rejected bytes can leave a batch short, so batches are drawn until enough characters exist.
    // Without the rejection, byte values 248 to 255 would give the first eight letters five
    // chances in 256 instead of four.
    while (out.size() < count) {
        for (unsigned char byte : RandomBytes(count)) {
            // 248 is the largest multiple of 62 below 256: rejecting above it keeps the draw uniform.
            if (byte < 248 && out.size() < count) out.push_back(kAlphabet[byte % kAlphabet.size()]);
        }
    }
    return out;
}

std::string Sha256(std::string_view data) {
    std::string out(SHA256_DIGEST_LENGTH, '\0');
    if (!SHA256(Bytes(data), data.size(), reinterpret_cast<unsigned char*>(out.data()))) {
        throw std::runtime_error("SHA-256 failed");
    }
    return out;
}

std::string HmacSha256(std::string_view key, std::string_view data) {
    // Sized for the largest digest OpenSSL offers, then cut to the length HMAC reports, 32 bytes
    // here.
    std::string out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), Bytes(data), data.size(),
              reinterpret_cast<unsigned char*>(out.data()), &length)) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    out.resize(length);
    return out;
}

std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations,
                         std::size_t length) {
    std::string out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), Bytes(salt),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(length),
                          reinterpret_cast<unsigned char*>(out.data())) != 1) {
        throw std::runtime_error("PBKDF2 failed");
    }
    return out;
}

// Unequal lengths return at once, and the size test also keeps CRYPTO_memcmp from reading past the
// shorter input.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Base64UrlEncode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs under two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes make 24 bits, cut into four 6-bit indexes: "Man" is 0x4D616E, giving 19, 22,
        // 5, 46 and so "TWFu".
        const unsigned v = (Bytes(bytes)[i] << 16) | (Bytes(bytes)[i + 1] << 8) | Bytes(bytes)[i + 2];
        out += kBase64Url[(v >> 18) & 63];
        out += kBase64Url[(v >> 12) & 63];
        out += kBase64Url[(v >> 6) & 63];
        out += kBase64Url[v & 63];
    }
    // The tail is filled with zero bits and gets no padding: "M" becomes "TQ" and "Ma" becomes
    // "TWE".
    if (i + 1 == bytes.size()) {
        const unsigned v = Bytes(bytes)[i] << 16;
        out += kBase64Url[(v >> 18) & 63];
        out += kBase64Url[(v >> 12) & 63];
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (Bytes(bytes)[i] << 16) | (Bytes(bytes)[i + 1] << 8);
        out += kBase64Url[(v >> 18) & 63];
        out += kBase64Url[(v >> 12) & 63];
        out += kBase64Url[(v >> 6) & 63];
    }
    return out;
}

// On false, bytes may already hold a decoded prefix and must not be used. "TQ" decodes to "M", but
// "TR" is refused because its last four bits are 0001.
bool Base64UrlDecode(std::string_view text, std::string& bytes) {
    // A single leftover character carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return false;
    bytes.clear();
    bytes.reserve(text.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int value = Base64UrlValue(c);
        if (value < 0) return false;
        // Bits already written out drift off the top of the unsigned buffer harmlessly; only the
        // low bits still pending are read.
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    // Leftover bits must be zero, or two texts would decode to the same bytes.
    return (buffer & ((1u << bits) - 1)) == 0;
}

std::string HexEncode(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, so that a byte of 0x80 or more cannot produce a negative index.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

} // namespace tumbra::backend::crypto
