#pragma once
// The general static helpers: enumeration lookups (every event key of the bus), the short score
// format, time-span texts, the nickname check, shuffles, copies, small geometry and hierarchy
// helpers, a 64-bit tween and the safe handling of cancellation sources.
//
// Only declarations and the light templates live here, so that including it costs little: the log,
// tweens, cancellation and JSON stay in the sources that define the members. DeepCopy is defined in
// util/HelperDeepCopy.h (it needs JSON). A button's one click behaviour is wired by audio/HelperButton.h,
// as it plays the sound manager's click.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Vector.h"
#include "util/EnumCache.h"
#include "util/Fields.h"
#include "util/Random.h"

namespace engine {
class Animator;
class AnimationClip;
class Button;
class CancellationTokenSource;
class Transform;
class Tween;
template <class T> class Task;
} // namespace engine

namespace Korvel {

class ForbiddenWords;

// A UTC date and time, to the microsecond.
using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

enum class TextEncoding { UTF8, ASCII, Unicode /* UTF-16 little endian */, BigEndianUnicode, UTF32 };

class Helper {
public:
    // Units for 10^0, 10^3, 10^6, 10^9 and 10^12.
    static constexpr std::string_view CurrencyUnits[5] = {"", "K", "M", "B", "T"};

    // ---- enumerations ----
    // The declared value itself; the EnumInt cache holds the same numbers.
    template <DeclaredEnum E> static int EnumToInt(E value) { return static_cast<int>(value); }
    // The declared name; a value that is not declared gives its number.
    template <DeclaredEnum E> static std::string EnumToString(E value) {
        const auto& names = EnumString<E>::Instance().enumKeyDict;
        auto it = names.find(value);
        return it != names.end() ? it->second : std::to_string(static_cast<int>(value));
    }
    // The value whose declared name equals the text; an undeclared name is a programming error,
    // reported, giving the zero value.
    template <DeclaredEnum E> static E StringToEnum(const std::string& text) {
        const auto& dict = EnumString<E>::StringKeyDict();
        if (auto it = dict.find(text); it != dict.end()) return it->second;
        LogError("StringToEnum: \"" + text + "\" is not a declared name");
        return E{};
    }
    template <DeclaredEnum E> static int GetEnumLength() { return static_cast<int>(EnumEntries<E>().size()); }
    // Parses a declared name or a number (surrounding spaces allowed); anything else is reported
    // and gives the zero value.
    template <DeclaredEnum E> static E GetEnumType(const std::string& enumName) {
        std::string trimmed = Trim(enumName);
        const auto& dict = EnumString<E>::StringKeyDict();
        if (auto it = dict.find(trimmed); it != dict.end()) return it->second;
        if (auto number = ParseInt32(trimmed)) return static_cast<E>(*number);
        LogError("GetEnumType: \"" + enumName + "\" is neither a declared name nor a number");
        return E{};
    }

    // ---- texts ----
    static std::string GetScoreSymbol(double number);
    static std::string GetStringFromTimeSpan(std::chrono::milliseconds timeSpan);
    static std::string GetColonFromTimeSpan(std::chrono::milliseconds timeSpan);
    static std::string GetColonFromTimeSpanIgnoreSecond(std::chrono::milliseconds timeSpan);

    // ---- nicknames ----
    static bool IsCanUseNickName(std::string_view nickName);
    // True unless the whole text is word characters (letters of any script, decimal digits,
    // connector punctuation); the empty text is not special, text that is not UTF-8 is.
    static bool IsSpecialChar(std::string_view target);
    // True when the text, lower-cased, contains an entry of the forbidden-word list.
    static bool IsIllegalChar(std::string_view target);
    static bool IsEnglishOrNumberChar(std::string_view target);
    static std::string RefineName(std::string_view target);
    static int GetFirstIntigerInString(std::string_view target);
    // The forbidden-word list (data/text/forbidden_words.txt), loaded on first use.
    static const std::vector<std::string>& illegalCharFilter();
    static const ForbiddenWords& IllegalCharIndex();

    // ---- geometry and hierarchy ----
    static bool IsOverDistance(engine::Vec2 pos1, engine::Vec2 pos2, float targetDist);
    static bool IsOverDistance(engine::Vec2 pos1, engine::Vec2 pos2, engine::Vec2 comparedPos1,
                               engine::Vec2 comparedPos2);
    // Root/Panel/Button
    static std::string GetHierarchyPath(const engine::Transform& targetTransform);

    // ---- animation (defined with the animator) ----
    static bool IsCheckAnimationPlayingByName(engine::Animator* animator, const std::string& animName);
    static const engine::AnimationClip* AnimatorCurrentPlayAnimationClip(engine::Animator* animator);
    static std::optional<std::string> AnimatorCurrentPlayAnimationName(engine::Animator* animator);

    // ---- tweens ----
    static engine::Tween DOVirtualLong(int64_t from, int64_t to, float duration,
                                       std::function<void(int64_t)> onVirtualUpdate);

    // ---- containers ----
    // count random transpositions, in place (not a uniform permutation).
    template <class Container> static Container& ShuffleList(Container& list) {
        const int count = static_cast<int>(std::size(list));
        for (int i = 0; i < count; ++i) {
            int a = Random::Range(0, count);
            int b = Random::Range(0, count);
            using std::swap;
            swap(list[a], list[b]);
        }
        return list;
    }
    template <class Container> static Container& ShuffleArray(Container& array) { return ShuffleList(array); }
    // An independent copy made by writing the record to JSON and reading it back (util/HelperDeepCopy.h).
    template <FieldRecord R> static R DeepCopy(const R& copied);
    // Every field of copied whose name and type match a field of target is set on target.
    template <FieldRecord From, FieldRecord To> static void Copy(const From& copied, To& target) {
        From::VisitFields(copied, [&](const char* name, const auto& value) {
            using V = std::decay_t<decltype(value)>;
            To::VisitFields(target, [&](const char* targetName, auto& field) {
                if constexpr (std::is_same_v<std::decay_t<decltype(field)>, V>) {
                    if (std::string_view(name) == targetName) field = value;
                }
            });
        });
    }

    // ---- application and text encodings ----
    static std::string GetVerString();
    static std::vector<uint8_t> ConvertToByteArray(std::string_view data, TextEncoding encoding);
    // Bytes read as UTF-8; bytes that are not UTF-8 become U+FFFD.
    static std::string ConvertToString(const std::vector<uint8_t>& data);

    // ---- time (epoch 1970-01-01 00:00:00 UTC) ----
    static DateTime ConvertFromUnixTimestamp(int64_t value);
    // Truncated toward zero.
    static int64_t ConvertToUnixTimestamp(DateTime date);
    static int64_t GetFutureTimestamp(int64_t originTime, float addTime);
    // Against the server clock of the time manager (cloud/HelperNowTime.cpp).
    static float GetSecondFromNowToTime(int64_t time);
    static float GetElapsedTime(int64_t targetTime);
    static int64_t GetFutureTimestampFromNow(float addTime);

    // ---- database paths (cloud/HelperPaths.cpp) ----
    static std::string MakePath(const std::string& header, bool isContainRoot);
    static std::string MakeSignInAuthPath(const std::string& oauthId);
    static std::string MakeAuthPath(const std::string& key, const std::string& header);

    // ---- web requests: waited for frame by frame, logged as COMMON lines ----
    // hostUrl + resource, then for a non-empty list "?" and the alternating keys and values,
    // percent-encoded; an odd list ends with its last key and "=".
    static std::string ComposeUrl(std::string_view hostUrl, std::string_view resource,
                                  const std::vector<std::string>& parameters);
    // Completes with the body of the answer, error pages included; nothing without an answer.
    static engine::Task<std::optional<std::string>> ExecuteGet(std::string hostUrl, std::string resource,
                                                               std::function<void()> successCallback,
                                                               std::function<void()> failCallback,
                                                               std::vector<std::string> parameters = {});
    // The record's fields as a JSON object (util/HelperWeb.h).
    template <FieldRecord R>
    static engine::Task<void> ExecutePost(std::string hostUrl, std::string resource, const R& postData,
                                          std::function<void()> successCallback,
                                          std::function<void()> failCallback);
    static engine::Task<void> ExecutePostJson(std::string hostUrl, std::string resource, std::string json,
                                              std::function<void()> successCallback,
                                              std::function<void()> failCallback);
    static engine::Task<void> ExecuteDelete(std::string hostUrl, std::string resource);

    // ---- cancellation ----
    static void CreateCancellationTokenSourceSafe(std::unique_ptr<engine::CancellationTokenSource>& cts);
    // Cancels (unless already requested) and disposes; the holder keeps the disposed source.
    static void CancelAsyncSafe(std::unique_ptr<engine::CancellationTokenSource>& cts);

private:
    static void LogError(const std::string& line);
    static std::string Trim(const std::string& text);
    static std::optional<int32_t> ParseInt32(const std::string& text);
};

} // namespace Korvel
