#pragma once
// The names of the game's sounds: keys of the sound tables and names of their clips. Key is a
// namespace so that each subsystem adds its own name table (Key::Sound here, Key::Popup, Key::DB...).
namespace Key::Sound {

inline constexpr const char* BGM = "clone";
inline constexpr const char* FeverBGM = "clone_fever_1";
inline constexpr const char* Common_ClickButton = "Button_29";
inline constexpr const char* Jump = "Button_Back_16";
inline constexpr const char* Landing = "Button_Back_10";
inline constexpr const char* Die = "sfx_druid_hit_01";
inline constexpr const char* GetCoin = "Get_Coin_02";
inline constexpr const char* BestScore = "Button_GameStart_17";
inline constexpr const char* OpenResult = "Button_GameStart_13";
inline constexpr const char* GetItem = "GetItem";
inline constexpr const char* JumpItem = "jump";

} // namespace Key::Sound
