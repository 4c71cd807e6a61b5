/*
 * Yields a 32-digit hex id for the device, derived from the machine id where there is one,
 * otherwise drawn at random and kept in a file. ComputeDeviceId tries the derivation first; an
 * empty result is the signal that sends it on to LoadOrCreateDeviceId. Both ways end in Hex, so
 * the ids have the same form. The derivation also mixes in the process-wide key, so SetDeviceIdKey
 * has to run before the first id is computed.
 */
#include "engine/app/DeviceId.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <random>

namespace engine {
namespace {

// The program's key, set once at start-up. It must stay the same for the life of the program:
// changing it gives every user a new device id. Process-wide, as the device is.
std::string& ApplicationKey() {
    static std::string key = "engine/device-id/v1";
    return key;
}
constexpr std::string_view kFileName = "device-id";

// High nibble first: the byte 0x3A becomes "3a".
std::string Hex(const unsigned char* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

// The empty check matters: all_of is true for an empty range, so an empty text would pass as hex.
bool IsHex(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string Trimmed(std::string text) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    // base() of the reverse search is the position just past the last non-space character; a text
    // of spaces only is already empty here.
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

std::string FirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    return Trimmed(line);
}

// Each byte gives two digits, so 16 random bytes make the 32 digits that LoadOrCreateDeviceId
// checks for when it reads the id back.
std::string RandomId() {
    std::array<unsigned char, kDeviceIdLength / 2> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        // The system's random source failed; a device id is no secret, so a weaker one will do.
        std::random_device device;
        for (auto& b : bytes)
            b = static_cast<unsigned char>(device());
    }
    return Hex(bytes.data(), bytes.size());
}

bool WriteAtomically(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file sits in the target's own folder, so the rename need not cross file
    // systems.
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << text << '\n';
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}

} // namespace

// An empty key is ignored and the current one stays.
void SetDeviceIdKey(std::string key) {
    if (!key.empty()) ApplicationKey() = std::move(key);
}

std::string DeviceIdFromMachineId(std::string_view machineId) {
    // systemd writes 32 hex digits; "uninitialized" and empty files exist on half-set-up systems.
    if (machineId.size() < 16 || !IsHex(machineId)) return {};
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), machineId.data(), static_cast<int>(machineId.size()),
              reinterpret_cast<const unsigned char*>(ApplicationKey().data()), ApplicationKey().size(),
              digest.data(), &length))
        return {};
    // SHA-256 gives 32 bytes; the first 16 are kept, which makes 32 digits.
    return Hex(digest.data(), std::min<std::size_t>(length, kDeviceIdLength / 2));
}

std::string LoadOrCreateDeviceId(const std::filesystem::path& folder) {
    if (folder.empty()) {
        Log::Warning("No user data folder is set: the device id lasts for this run only");
        return RandomId();
    }
    const std::filesystem::path file = folder / kFileName;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::string kept = FirstLine(file);
        // A truncated or edited line fails this test and a new id takes its place.
        if (kept.size() == kDeviceIdLength && IsHex(kept)) return kept;
        Log::Warning("The kept device id in " + file.string() + " is damaged; a new one replaces it");
    }
    std::string id = RandomId();
    if (!WriteAtomically(file, id))
        Log::Warning("The device id could not be kept in " + file.string() + ": it lasts for this run only");
    return id;
}

std::string ComputeDeviceId(const std::filesystem::path& machineIdFile, const std::filesystem::path& folder) {
    if (std::string id = DeviceIdFromMachineId(FirstLine(machineIdFile)); !id.empty()) return id;
    return LoadOrCreateDeviceId(folder);
}

} // namespace engine
