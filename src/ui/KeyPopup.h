#pragma once
// The names popups are opened by: each is the name of a popup's object under its controller.
namespace Key::Popup {

inline constexpr const char* StoreUpdate = "StorePopup";
inline constexpr const char* Loading = "Loading";
inline constexpr const char* SettingPopup_GDPR = "SettingPopup_GDPR";
inline constexpr const char* Setting = "SettingPopup";
inline constexpr const char* Title = "TitlePopup";
inline constexpr const char* Result = "ResultPopup";
inline constexpr const char* RankingList = "RankingListPopup";

} // namespace Key::Popup
