#include "engine/app/DeviceId.h"

#include "engine/app/detail/Sha256.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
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

std::string RandomId() {
    // The system's entropy (getrandom natively, the browser's crypto.getRandomValues on the web).
    std::array<std::uint8_t, kDeviceIdLength / 2> bytes{};
    std::random_device device;
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(device());
    return HexOf(bytes.data(), bytes.size());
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
    // Keyed by the machine id, over the application's name.
    const Sha256Bytes digest = HmacSha256(machineId, ApplicationKey());
    return HexOf(digest.data(), kDeviceIdLength / 2);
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
