/*
 * Turns a run into one checked line of text and back, and identifies the build and content it
 * belongs to. ToLine writes a marker word, the digest of the JSON body and the body itself; Parse
 * checks them in that order before it reads a field. AppendRunRecord and ReadRunRecords apply this
 * to whole files. CheckPlayableHere compares the stored build and content with BuildId and
 * ContentDigest, which hashes the deciding files under the content root and remembers the answer
 * for that root.
 */
#include "flow/RunRecord.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/app/Digest.h"
#include "engine/resources/Resources.h"

#include "BuildCommit.h"

namespace Korvel::Tumbra {

namespace {

constexpr const char* kMagic = "tumbra-run";
// The content folders and files whose change can change how a run plays; pictures, sounds, texts and
// styles only change how it looks and sounds.
constexpr const char* kDecidingContent[] = {"Data", "GlobalConfigData.json", "course", "anim", "physics"};

// Writes each input as its kind letter and the ticks since the input before it: kinds s, j, j at
// ticks 0, 30, 45 become "s0 j30 j15". The inputs must be in tick order, since the unsigned
// difference would wrap on a step backwards.
std::string EncodeInputs(const std::vector<RunInputAt>& inputs) {
    std::string out;
    uint32_t last = 0;
    for (const RunInputAt& in : inputs) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(static_cast<char>(in.input));
        out += std::to_string(in.tick - last);
        last = in.tick;
    }
    return out;
}

// Reverses EncodeInputs by adding the gaps up again. Empty text gives an empty list; the first
// malformed input fails the whole text.
common::Result<std::vector<RunInputAt>> DecodeInputs(std::string_view text, uint32_t ticks) {
    std::vector<RunInputAt> inputs;
    // Wider than the 32-bit gaps, so the sum cannot wrap round before it is compared with the
    // run's length.
    uint64_t tick = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char kind = text[i++];
        if (kind != 's' && kind != 'j' && kind != 't' && kind != 'c')
            return common::Fail(std::string("unknown input '") + kind + "'");
        uint32_t delta = 0;
        auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), delta);
        // Covers a missing number, a minus sign and a gap too large for 32 bits.
        if (ec != std::errc() || end == text.data() + i) return common::Fail("an input without its tick");
        i = static_cast<size_t>(end - text.data());
        tick += delta;
        // An input on the last tick itself is accepted: "s0 j30 j15" ends at 45, which passes for
        // a run of 45 ticks and fails for one of 44.
        if (tick > ticks) return common::Fail("an input after the run's end");
        inputs.push_back({static_cast<uint32_t>(tick), static_cast<RunInput>(kind)});
        if (i < text.size()) {
            if (text[i] != ' ') return common::Fail("inputs not separated by spaces");
            ++i;
        }
    }
    return inputs;
}

// Throws with the key as its message, which RunResult::FromJson puts into its error text. A number
// written with a fraction, such as 3.0, is refused too.
int32_t Int(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) throw std::invalid_argument(key);
    return it->get<int32_t>();
}

} // namespace

nlohmann::json RunResult::ToJson() const {
    return {{"score", score},         {"rounds", rounds},       {"coins", coins},
            {"deaths", deaths},       {"continues", continues}, {"items", nlohmann::json(items)},
            {"ai_spawned", aiSpawned}};
}

common::Result<RunResult> RunResult::FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return common::Fail("no result");
    RunResult r;
    try {
        r.score = Int(j, "score");
        r.rounds = Int(j, "rounds");
        r.coins = Int(j, "coins");
        r.deaths = Int(j, "deaths");
        r.continues = Int(j, "continues");
        r.aiSpawned = Int(j, "ai_spawned");
        const auto items = j.find("items");
        if (items == j.end() || !items->is_object()) throw std::invalid_argument("items");
        for (const auto& [kind, count] : items->items()) {
            if (!count.is_number_integer()) throw std::invalid_argument("items");
            r.items[kind] = count.get<int32_t>();
        }
    } catch (const std::exception& e) {
        // Missing coins, for example, read "the result's coins is missing or not a whole number".
        return common::Fail(std::string("the result's ") + e.what() + " is missing or not a whole number");
    }
    return r;
}

std::string RunResult::Differences(const RunResult& replayed) const {
    std::ostringstream out;
    auto differ = [&](const char* what, int32_t recorded, int32_t now) {
        if (recorded == now) return;
        // Text already in the stream means an earlier difference, so the separator goes between
        // entries and not before the first.
        if (out.tellp() > 0) out << "; ";
        out << what << " " << recorded << " recorded, " << now << " replayed";
    };
    differ("score", score, replayed.score);
    differ("rounds", rounds, replayed.rounds);
    differ("coins", coins, replayed.coins);
    differ("deaths", deaths, replayed.deaths);
    differ("continues", continues, replayed.continues);
    differ("computer runners", aiSpawned, replayed.aiSpawned);
    // The union of both sides' kinds, so that an item found in just one of them is compared as
    // well. The counts in this map are not used.
    std::map<std::string, int32_t> kinds = items;
    kinds.insert(replayed.items.begin(), replayed.items.end());
    for (const auto& [kind, ignored] : kinds) {
        const auto a = items.find(kind), b = replayed.items.find(kind);
        // A kind that is absent counts as 0, so a missing entry and a stored 0 are no difference
        // here, though operator== tells them apart.
        differ((kind + " items").c_str(), a == items.end() ? 0 : a->second,
               b == replayed.items.end() ? 0 : b->second);
    }
    return out.str();
}

std::string RunRecord::ToLine() const {
    // The seed goes in as text, which keeps all 64 bits even for JSON readers that hold numbers as
    // doubles, exact only up to 2^53.
    nlohmann::json j = {{"format", Format},
                        {"build", build},
                        {"content", content},
                        {"seed", std::to_string(seed)},
                        {"tutorial_shown", tutorialShown},
                        {"tick", tickSeconds},
                        {"ticks", ticks},
                        {"played_at", playedAtMs},
                        {"inputs", EncodeInputs(inputs)},
                        {"result", result.ToJson()}};
    // Dumped once, so that the digest covers the very bytes written. Without indentation the dump
    // has no line breaks, and those inside strings are escaped, which keeps the record on one
    // line.
    std::string body = j.dump();
    return std::string(kMagic) + " " + engine::Digest::Of(body) + " " + body;
}

common::Result<RunRecord> RunRecord::Parse(std::string_view line) {
    const std::string magic = std::string(kMagic) + " ";
    if (line.substr(0, magic.size()) != magic) return common::Fail("not a run record");
    line.remove_prefix(magic.size());
    const size_t space = line.find(' ');
    // The digest takes exactly 64 characters; a line with no further space gives npos and fails
    // here too.
    if (space != 64) return common::Fail("the record is truncated");
    const std::string_view digest = line.substr(0, space), body = line.substr(space + 1);
    if (engine::Digest::Of(body) != digest) return common::Fail("the record is truncated or altered");
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return common::Fail("the record is not JSON");
    RunRecord r;
    try {
        // Checked before the other fields, so a record of another format is reported as such and
        // not as one lacking a field.
        if (j.at("format").get<int>() != Format)
            return common::Fail("the record is of format " + j.at("format").dump() + ", this program reads " +
                                std::to_string(Format));
        r.build = j.at("build").get<std::string>();
        r.content = j.at("content").get<std::string>();
        const std::string seed = j.at("seed").get<std::string>();
        auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), r.seed);
        // The number must use up the whole text: "12x" stops at the x and is refused.
        if (ec != std::errc() || end != seed.data() + seed.size())
            return common::Fail("the seed is not a number");
        r.tutorialShown = j.at("tutorial_shown").get<bool>();
        r.tickSeconds = j.at("tick").get<double>();
        r.ticks = j.at("ticks").get<uint32_t>();
        r.playedAtMs = j.at("played_at").get<int64_t>();
        // Needs r.ticks, read above, as the limit for the inputs' ticks.
        auto inputs = DecodeInputs(j.at("inputs").get<std::string>(), r.ticks);
        if (!inputs) return common::Fail("the inputs are damaged: " + inputs.Error().message);
        r.inputs = std::move(*inputs);
        auto result = RunResult::FromJson(j.at("result"));
        if (!result) return result.Error();
        r.result = std::move(*result);
    } catch (const nlohmann::json::exception&) {
        return common::Fail("the record lacks a field or has one of the wrong type");
    }
    return r;
}

// Both comparisons use the full strings; the digests are cut to 12 characters for the message
// alone.
common::Status RunRecord::CheckPlayableHere() const {
    if (build != BuildId()) return common::Fail("the record is of build " + build + ", this is " + BuildId());
    if (content != ContentDigest())
        return common::Fail("the record was played on other content (" + content.substr(0, 12) +
                            ", this is " + ContentDigest().substr(0, 12) + ")");
    return {};
}

std::string BuildId() {
    return engine::Application::Version() + "+" + TUMBRA_BUILD_COMMIT;
}

std::string ContentDigest() {
    // A pure function of the files under a root, kept once computed: replays on threads share it.
    static std::mutex lock;
    static std::map<std::filesystem::path, std::string> known;
    const std::filesystem::path root = engine::Resources::ContentRoot();
    // Held through the hashing as well, so a second thread waits and then finds the finished
    // digest. Files changed after that are not noticed until the program restarts.
    std::lock_guard<std::mutex> hold(lock);
    if (auto it = known.find(root); it != known.end()) return it->second;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // An entry may be a file or a folder; one that does not exist adds nothing and raises no
    // error.
    for (const char* part : kDecidingContent) {
        const std::filesystem::path p = root / part;
        if (std::filesystem::is_regular_file(p, ec)) files.push_back(p);
        if (!std::filesystem::is_directory(p, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(p, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    // Directory iteration has no set order, and the digest depends on order.
    std::sort(files.begin(), files.end());
    engine::Digest digest;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Relative and with forward slashes, so that the same content gives the same digest
        // wherever its root lies.
        const std::string name = std::filesystem::relative(file, root, ec).generic_string();
        const std::string data = bytes.str();
        digest.Add(name);
        // The separators and the size mark where name and data end. Without them, file "a" holding
        // "bc" and file "ab" holding "c" would both feed in "abc". The explicit length 1 matters,
        // as a plain "\0" would convert to an empty view.
        digest.Add(std::string_view("\0", 1));
        digest.Add(std::to_string(data.size()));
        digest.Add(std::string_view("\0", 1));
        digest.Add(data);
    }
    return known[root] = digest.Hex();
}

common::Result<std::vector<RunRecord>> ReadRunRecords(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return common::Fail(file.string() + " is a folder, not a run record");
    // Binary, because the digest is taken over exact bytes: a line end turned into CR LF leaves a
    // CR in the body, and the record fails.
    std::ifstream in(file, std::ios::binary);
    if (!in) return common::Fail("cannot read the run record " + file.string());
    std::vector<RunRecord> records;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines are skipped but still counted, so the number in an error matches the file.
        // One bad line fails the whole file, with no partial list.
        ++number;
        if (line.empty()) continue;
        auto record = RunRecord::Parse(line);
        if (!record)
            return common::Fail(file.string() + ":" + std::to_string(number) + ": " + record.Error().message);
        records.push_back(std::move(*record));
    }
    if (records.empty()) return common::Fail(file.string() + " holds no run record");
    return records;
}

common::Status AppendRunRecord(const std::filesystem::path& file, const RunRecord& record) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) return common::Fail("cannot write the run record " + file.string());
    out << record.ToLine() << "\n";
    // Pushes the buffered line out before the check below, which would otherwise miss a write that
    // fails later. The parent folder must exist already, since opening the stream creates just the
    // file.
    out.flush();
    if (!out) return common::Fail("cannot write the run record " + file.string());
    return {};
}

} // namespace Korvel::Tumbra
