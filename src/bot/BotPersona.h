#pragma once
// How the autoplay bot plays: a skilled player who times every jump, or a person with a reaction time
// of their own who sometimes misses a tap. The lab and the game's --persona pick one by name or read
// one from a small JSON file, so designers can try the course on the players they have in mind.
#include <filesystem>
#include <string>
#include <vector>

#include "common/Result.h"

namespace Korvel::Tumbra {

struct BotPersona {
    std::string name = "skilled";
    // Seconds from a hazard coming into view to the earliest tap the persona can make; its spread is
    // also how far the persona's tap lands from the moment it aims at (late or early).
    float reactionMean = 0;
    float reactionSpread = 0;
    // Share of the taps the persona means to make that the game never gets (the finger misses).
    float missRate = 0;
    // Continues the persona takes on the result popup before it goes home.
    int continues = 0;

    // Today's autoplay: every jump centred over its hazard, no tap lost.
    bool Skilled() const { return reactionMean == 0 && reactionSpread == 0 && missRate == 0; }

    static BotPersona SkilledPlayer();
    // 250 ms +- 80 ms to react, one tap in ten missed: a person on their first day.
    static BotPersona Novice();
    // Between the two: someone who has played a few days.
    static BotPersona Casual();
    static const std::vector<std::string>& BuiltInNames();

    // "skilled", "novice", "casual", or the path of a JSON file describing one; the error is one line.
    static common::Result<BotPersona> Resolve(const std::string& nameOrFile);
    // A persona file: {"name": ..., "reactionMean": s, "reactionSpread": s, "missRate": 0..1,
    // "continues": n}; every key is optional (the skilled figures by default), unknown keys are refused.
    static common::Result<BotPersona> FromFile(const std::filesystem::path& file);
};

} // namespace Korvel::Tumbra
