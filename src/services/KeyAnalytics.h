/*
 * Compile-time names for analytics calls, with event names and parameter names kept in separate
 * namespaces. Being inline constexpr views of string literals, they can be included from many
 * source files, need no start-up initialisation and stay valid for the whole run.
 */
#pragma once
// Analytics event and parameter names.
#include <string_view>

namespace Key::Analytics {
namespace Event {
inline constexpr std::string_view StartApp = "start_app";
inline constexpr std::string_view StartGame = "start_game";
inline constexpr std::string_view InGameEnd = "ingame_end";
inline constexpr std::string_view ViewInterstitialAds = "view_interstitial_ads";
} // namespace Event
namespace ParamName {
inline constexpr std::string_view Score = "score";
inline constexpr std::string_view BestSCore = "bestScore";
inline constexpr std::string_view UTC = "utc";
inline constexpr std::string_view SessionId = "sessionId";
inline constexpr std::string_view Uid = "uid";
inline constexpr std::string_view DeviceId = "deviceId";
inline constexpr std::string_view Version = "version";
inline constexpr std::string_view Platform = "platform";
} // namespace ParamName
} // namespace Key::Analytics
