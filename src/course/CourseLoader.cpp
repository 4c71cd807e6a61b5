/*
 * Reads the course file into settings and a list of ground file names, then reads each of those
 * files into a ground with its stages and coin sets. Every line is cut into words, and the first
 * word selects the parser. A bad line adds a message with its file and line number and reading
 * goes on, so one run reports as many problems as it can. Success means that the shared error list
 * didn't grow during the call.
 */
#include "course/CourseLoader.h"
#include "engine/math/NumberText.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "util/EnumCache.h"

namespace Korvel::Tumbra {

namespace {

// The text must match a name in the dictionary; when it doesn't, out keeps its old value.
template <class E> bool ParseEnum(const std::string& text, E& out) {
    const auto& dict = EnumString<E>::StringKeyDict();
    auto it = dict.find(text);
    if (it == dict.end()) return false;
    out = it->second;
    return true;
}

// The whole text must be a number: "12x" is refused because parsing stops before the end, although
// out has been set to 12 by then.
bool ParseInt(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseFloat(const std::string& text, float& out) {
    return engine::ParseWholeFloat(text, out);
}

// Everything from '#' on is a comment, wherever it stands in the line. Empty and comment-only
// lines give no words, and the callers skip them.
std::vector<std::string> Tokens(const std::string& line) {
    std::string text = line.substr(0, line.find('#'));
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string t; in >> t;)
        out.push_back(t);
    return out;
}

// An empty text gives no parts, and a separator at the very end adds no empty part: "Down:3,"
// split at the comma gives just "Down:3".
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep))
        out.push_back(part);
    return out;
}

// Keeps references to the file name and the error list, so both must outlive it. Count covers the
// whole list, including messages from earlier files, which is why callers compare it with a count
// taken before.
class LineErrors {
public:
    LineErrors(const std::string& file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}
    void Add(int line, const std::string& what) {
        errors_.push_back(file_ + ":" + std::to_string(line) + ": " + what);
    }
    size_t Count() const { return errors_.size(); }

private:
    const std::string& file_;
    std::vector<std::string>& errors_;
};

// On failure the stage may be partly filled, so the caller must drop it. The row characters are
// taken as they stand, without a check here.
bool ParseStage(const std::vector<std::string>& t, int line, StageLayout& stage, LineErrors& err) {
    if (t.size() < 3 || !ParseEnum(t[1], stage.mapType)) {
        err.Add(line, "stage: expected 'stage <MapType> <rows> [land <GroundType>:<row>,...]'");
        return false;
    }
    stage.rows = t[2];
    stage.line = line;
    for (size_t i = 3; i < t.size(); ++i) {
        if (t[i] != "land" || i + 1 >= t.size()) {
            err.Add(line, "stage: unexpected '" + t[i] + "'");
            return false;
        }
        // Steps onto the word after "land" and reads it as a list: "Up:3,Left:5" adds two landing
        // points in that order, which is the order the pads use them in.
        for (const std::string& spec : Split(t[++i], ',')) {
            auto parts = Split(spec, ':');
            PadLanding landing;
            if (parts.size() != 2 || !ParseEnum(parts[0], landing.ground) ||
                !ParseInt(parts[1], landing.row)) {
                err.Add(line, "stage: landing point '" + spec + "' is not <GroundType>:<row>");
                return false;
            }
            stage.landings.push_back(landing);
        }
    }
    return true;
}

bool ParseCoins(const std::vector<std::string>& t, int line, CoinSetLayout& set, LineErrors& err) {
    if (t.size() < 3 || !ParseEnum(t[1], set.coinType)) {
        err.Add(line, "coins: expected 'coins <CoinType> <row>[:<height>] ...'");
        return false;
    }
    set.line = line;
    for (size_t i = 2; i < t.size(); ++i) {
        auto parts = Split(t[i], ':');
        CoinLayout coin;
        coin.height = -1; // the course's default height
        // Either a row alone or a row with a height: "5" keeps the -1 set above, and "5:1.2"
        // replaces it.
        if (parts.empty() || parts.size() > 2 || !ParseInt(parts[0], coin.row) ||
            (parts.size() == 2 && !ParseFloat(parts[1], coin.height))) {
            err.Add(line, "coins: '" + t[i] + "' is not <row>[:<height>]");
            return false;
        }
        set.coins.push_back(coin);
    }
    return true;
}

// After the ground type come pairs of key and value in any order. Direction and next must both
// appear; ratio and offset keep their defaults when left out.
bool ParseGroundHeader(const std::vector<std::string>& t, int line, GroundLayout& ground, LineErrors& err) {
    if (t.size() < 2 || !ParseEnum(t[1], ground.groundType)) {
        err.Add(line, "ground: expected 'ground <GroundType> direction <DirectionType> next <row>'");
        return false;
    }
    bool hasDirection = false, hasNext = false;
    for (size_t i = 2; i < t.size(); i += 2) {
        if (i + 1 >= t.size()) {
            err.Add(line, "ground: '" + t[i] + "' has no value");
            return false;
        }
        const std::string& key = t[i];
        const std::string& value = t[i + 1];
        bool ok = true;
        if (key == "direction")
            ok = hasDirection = ParseEnum(value, ground.directionType);
        else if (key == "next")
            ok = hasNext = ParseInt(value, ground.nextRow);
        else if (key == "ratio")
            ok = ParseFloat(value, ground.ratio);
        else if (key == "offset")
            ok = ParseFloat(value, ground.offset);
        else
            ok = false;
        if (!ok) {
            err.Add(line, "ground: bad '" + key + " " + value + "'");
            return false;
        }
    }
    if (!hasDirection || !hasNext) {
        err.Add(line, "ground: 'direction' and 'next' are required");
        return false;
    }
    return true;
}

// The map points at the fields of the settings passed in, so it is made anew for each call. A new
// float setting needs an entry here to be readable from the file.
bool SetSetting(CourseSettings& s, const std::string& name, const std::string& value) {
    const std::map<std::string, float*> floats = {
        {"cellSize", &s.cellSize},
        {"showAnimationDuration", &s.showAnimationDuration},
        {"showCellPosX", &s.showCellPosX},
        {"showCellPosY", &s.showCellPosY},
        {"hideAnimationDuration", &s.hideAnimationDuration},
        {"hideCellPosX", &s.hideCellPosX},
        {"hideCellPosY", &s.hideCellPosY},
        {"runnerMass", &s.runnerMass},
        {"runnerLength", &s.runnerLength},
        {"runnerHeight", &s.runnerHeight},
        {"minTakeoffWindow", &s.minTakeoffWindow},
        {"reactionTime", &s.reactionTime},
        {"thornHeight", &s.thornHeight},
        {"coinHeight", &s.coinHeight},
    };
    // Kept apart from the map because it is a whole number, and it must be above zero, since the
    // side of the play area is rows times cellSize.
    if (name == "rows") return ParseInt(value, s.rows) && s.rows > 0;
    auto it = floats.find(name);
    return it != floats.end() && ParseFloat(value, *it->second);
}

} // namespace

// The error list may already hold messages from other files, so the result depends only on what
// this call adds.
bool ParseGroundText(const std::string& text, const std::string& fileName, GroundLayout& ground,
                     std::vector<std::string>& errors) {
    LineErrors err(fileName, errors);
    const size_t before = err.Count();
    ground.file = fileName;
    std::istringstream in(text);
    bool hasHeader = false;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        auto t = Tokens(line);
        if (t.empty()) continue;
        if (t[0] == "ground") {
            if (hasHeader) err.Add(lineNo, "ground: a file holds one ground");
            // Once a header has been read, a later bad one doesn't clear the flag.
            hasHeader = ParseGroundHeader(t, lineNo, ground, err) || hasHeader;
        } else if (t[0] == "stage") {
            StageLayout stage;
            // Only stages that parse completely are kept, in file order.
            if (ParseStage(t, lineNo, stage, err)) ground.stages.push_back(std::move(stage));
        } else if (t[0] == "coins") {
            CoinSetLayout set;
            if (ParseCoins(t, lineNo, set, err)) ground.coinSets.push_back(std::move(set));
        } else {
            err.Add(lineNo, "unknown keyword '" + t[0] + "'");
        }
    }
    // Reported only when nothing else went wrong, so a header line that failed to parse isn't also
    // reported as absent.
    if (!hasHeader && err.Count() == before) err.Add(lineNo, "no 'ground' line");
    return err.Count() == before;
}

// On failure the layout may be partly filled, and the caller must not build from it.
bool LoadCourseLayout(const std::filesystem::path& courseFile, CourseLayout& layout,
                      std::vector<std::string>& errors) {
    const size_t before = errors.size();
    layout.file = courseFile.filename().string();
    std::ifstream in(courseFile);
    if (!in) {
        errors.push_back(courseFile.string() + ": cannot be read");
        return false;
    }
    LineErrors err(layout.file, errors);
    std::vector<std::string> groundFiles;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        auto t = Tokens(line);
        if (t.empty()) continue;
        if (t[0] == "set" && t.size() == 3) {
            if (!SetSetting(layout.settings, t[1], t[2]))
                err.Add(lineNo, "set: bad setting '" + t[1] + " " + t[2] + "'");
        } else if (t[0] == "grounds" && t.size() > 1) {
            // Several such lines add up, and the order of the names becomes the order of the
            // grounds.
            groundFiles.insert(groundFiles.end(), t.begin() + 1, t.end());
        } else {
            err.Add(lineNo, "unknown line '" + line + "'");
        }
    }
    if (groundFiles.empty()) err.Add(lineNo, "no 'grounds' line");
    for (const std::string& name : groundFiles) {
        // Ground files sit beside the course file and are named, never a path out of the folder.
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name.starts_with('.')) {
            errors.push_back(layout.file + ": ground file '" + name + "' must be a plain file name");
            continue;
        }
        std::ifstream groundIn(courseFile.parent_path() / name);
        if (!groundIn) {
            errors.push_back(name + ": cannot be read");
            continue;
        }
        std::stringstream text;
        text << groundIn.rdbuf();
        GroundLayout ground;
        // A ground with errors is left out, but the files after it are still read so that their
        // errors are listed too.
        if (ParseGroundText(text.str(), name, ground, errors)) layout.grounds.push_back(std::move(ground));
    }
    return errors.size() == before;
}

} // namespace Korvel::Tumbra
