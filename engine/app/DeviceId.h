#pragma once
// A stable identifier of this device for analytics and support, which never reveals the machine's
// own id: it is an HMAC of the application's name keyed by the machine id (the scheme systemd
// recommends for application-specific ids), so two programs on one machine get unrelated ids.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Hex digits of the derived identifier.
inline constexpr std::size_t kDeviceIdLength = 32;

// The program's own name in the derivation ("engine/device-id/v1" until set). Set it once at start-up
// and never change it afterwards.
void SetDeviceIdKey(std::string key);

// Empty when the machine id is missing or not a machine id.
std::string DeviceIdFromMachineId(std::string_view machineId);

// The id kept in the folder ("device-id"), created with a random value when missing or damaged.
// Without a folder, or when it cannot be written, the id lasts for this run only (with a warning).
std::string LoadOrCreateDeviceId(const std::filesystem::path& folder);

// The machine-derived id when the machine id file is readable, else the kept one.
std::string ComputeDeviceId(const std::filesystem::path& machineIdFile, const std::filesystem::path& folder);

} // namespace engine
