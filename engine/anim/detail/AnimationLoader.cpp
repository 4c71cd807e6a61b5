/*
 * Turns a parsed JSON document into an AnimatorController, checking fields on the way.
 * ParseAnimatorController reads the states one by one through ReadState, which hands each track to
 * ReadTrack, which in turn reads its keys with ReadKey. Names are resolved to state indices only
 * after all states are in. Problems go to one shared DefinitionReader and reading often continues
 * after one, so a single run can report several; the reader's ok flag decides at the end whether
 * the states are kept.
 */
#include "engine/anim/detail/AnimationLoader.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "engine/anim/detail/AnimationHash.h"
#include "engine/anim/detail/DefinitionReader.h"
#include "engine/math/Vector.h"

namespace engine {
namespace {

using nlohmann::json;

using Reader = DefinitionReader;

// Sets ease just for a named ease; linear and step leave it as it was. The fixed words are tried
// before ParseEase, so they get their own modes rather than an eased one. On failure mode is left
// alone.
bool ParseInterpolation(const std::string& text, KeyInterpolation& mode, Ease& ease) {
    if (text == "linear" || text == "Linear") {
        mode = KeyInterpolation::Linear;
        return true;
    }
    if (text == "step" || text == "Step") {
        mode = KeyInterpolation::Step;
        return true;
    }
    if (ParseEase(text.c_str(), ease)) {
        mode = KeyInterpolation::Eased;
        return true;
    }
    return false;
}

// The tracks one authored property expands to: a colour drives four channels, a uniform scale two.
bool PropertiesOf(std::string_view name, std::vector<TrackProperty>& out, bool& isColor) {
    isColor = false;
    if (name == "position.x")
        out = {TrackProperty::PositionX};
    else if (name == "position.y")
        out = {TrackProperty::PositionY};
    else if (name == "rotation" || name == "rotation.z")
        out = {TrackProperty::RotationZ};
    else if (name == "scale")
        out = {TrackProperty::ScaleX, TrackProperty::ScaleY};
    else if (name == "scale.x")
        out = {TrackProperty::ScaleX};
    else if (name == "scale.y")
        out = {TrackProperty::ScaleY};
    else if (name == "active")
        out = {TrackProperty::Active};
    else if (name == "alpha" || name == "opacity")
        out = {TrackProperty::Alpha};
    else if (name == "color") {
        // The order must match the r, g, b, a order in which ReadKey fills its values, since
        // ReadTrack pairs them by index. The alpha channel uses the same property as a plain alpha
        // track.
        out = {TrackProperty::ColorR, TrackProperty::ColorG, TrackProperty::ColorB, TrackProperty::Alpha};
        isColor = true;
    } else
        return false;
    return true;
}

// One key: [time, value, "interpolation"?] or {"t": time, "v": value, "ease": "..."}.
bool ReadKey(Reader& r, const json& k, const std::string& field, bool isColor, bool isActive,
             KeyInterpolation defMode, Ease defEase, float& time, std::vector<float>& values,
             KeyInterpolation& mode, Ease& ease) {
    // Both key forms are reduced to the same three pointers, so the checks below are written once;
    // e stays null when the key names no interpolation.
    const json* t = nullptr;
    const json* v = nullptr;
    const json* e = nullptr;
    if (k.is_array() && k.size() >= 2 && k.size() <= 3) {
        t = &k[0];
        v = &k[1];
        if (k.size() == 3) e = &k[2];
    } else if (k.is_object() && k.contains("t") && k.contains("v")) {
        t = &k["t"];
        v = &k["v"];
        if (k.contains("ease")) e = &k["ease"];
    } else {
        r.Fail(field, "must be [time, value] or {\"t\": time, \"v\": value}");
        return false;
    }
    if (!t->is_number() || t->get<double>() < 0) {
        r.Fail(field, "has a time that is not a number of seconds >= 0");
        return false;
    }
    time = t->get<float>();
    values.clear();
    if (isColor) {
        if (!v->is_string() || !IsHexColor(v->get<std::string>())) {
            r.Fail(field, "has a colour that is not \"#RRGGBB\" or \"#RRGGBBAA\"");
            return false;
        }
        Color c = Color::FromHex(v->get<std::string>().c_str());
        values = {c.r, c.g, c.b, c.a};
    } else if (isActive) {
        if (!v->is_boolean()) {
            r.Fail(field, "has an active flag that is not true or false");
            return false;
        }
        values = {v->get<bool>() ? 1.0f : 0.0f};
    } else {
        if (!v->is_number()) {
            r.Fail(field, "has a value that is not a number");
            return false;
        }
        values = {v->get<float>()};
    }
    // An active flag is on or off, so its keys step whatever the track asks for, and an
    // interpolation given on such a key is not even checked. Other keys start from the track's
    // default and may override it.
    mode = isActive ? KeyInterpolation::Step : defMode;
    ease = defEase;
    if (e && !isActive) {
        if (!e->is_string() || !ParseInterpolation(e->get<std::string>(), mode, ease)) {
            r.Fail(field, "has an unknown interpolation (linear, step or an ease name such as OutBack)");
            return false;
        }
    }
    return true;
}

// Reads one authored track and appends one PropertyTrack per driven channel to clip. Nothing is
// appended until all its keys have been read, so a bad key leaves clip as it was.
void ReadTrack(Reader& r, const json& tj, const std::string& field, float length, AnimationClip& clip) {
    if (!tj.is_object()) {
        r.Fail(field, "must be an object");
        return;
    }
    std::string path;
    if (tj.contains("path")) {
        if (!tj["path"].is_string()) {
            r.Fail(field + ".path", "must be text");
            return;
        }
        path = tj["path"].get<std::string>();
    }
    if (!tj.contains("property") || !tj["property"].is_string()) {
        r.Fail(field + ".property", "is missing (position.x, position.y, rotation, scale, scale.x, scale.y, "
                                    "active, color, alpha)");
        return;
    }
    std::vector<TrackProperty> props;
    bool isColor = false;
    if (!PropertiesOf(tj["property"].get<std::string>(), props, isColor)) {
        r.Fail(field + ".property", "is unknown: \"" + tj["property"].get<std::string>() + "\"");
        return;
    }
    bool isActive = props.front() == TrackProperty::Active;
    KeyInterpolation defMode = KeyInterpolation::Linear;
    Ease defEase = Ease::Linear;
    if (tj.contains("interpolation")) {
        if (!tj["interpolation"].is_string() ||
            !ParseInterpolation(tj["interpolation"].get<std::string>(), defMode, defEase)) {
            r.Fail(field + ".interpolation", "is unknown (linear, step or an ease name such as OutBack)");
            return;
        }
    }
    if (!tj.contains("keys") || !tj["keys"].is_array() || tj["keys"].empty()) {
        r.Fail(field + ".keys", "must be a list of at least one key");
        return;
    }
    std::vector<PropertyTrack> tracks(props.size());
    for (size_t i = 0; i < props.size(); ++i) {
        tracks[i].path = path;
        tracks[i].property = props[i];
    }
    // Below any allowed time, so a first key at 0 passes. Equal times pass too, so two keys may
    // share one instant.
    float last = -1;
    std::vector<float> values;
    for (size_t i = 0; i < tj["keys"].size(); ++i) {
        std::string kf = field + ".keys[" + std::to_string(i) + "]";
        float time = 0;
        KeyInterpolation mode{};
        Ease ease{};
        if (!ReadKey(r, tj["keys"][i], kf, isColor, isActive, defMode, defEase, time, values, mode, ease))
            return;
        if (time < last) {
            r.Fail(kf, "is earlier than the key before it");
            return;
        }
        // The small margin absorbs rounding: with a length of 1, a key at 1.00005 passes and one
        // at 1.001 fails.
        if (time > length + 1e-4f) {
            r.Fail(kf, "lies after the state's length");
            return;
        }
        last = time;
        // A colour key gives track c its own channel, while other keys hold one value that their
        // tracks share: scale 2 at time 0.5 puts a key of 2 on both ScaleX and ScaleY.
        for (size_t c = 0; c < tracks.size(); ++c)
            tracks[c].keys.push_back(Keyframe{time, values[isColor ? c : 0], mode, ease});
    }
    for (auto& t : tracks)
        clip.tracks.push_back(std::move(t));
}

// Returns at the first bad field of the state itself, so st may be half filled; the caller still
// stores it and relies on the reader's ok flag to discard the lot. The length is read before
// tracks and events, which are checked against it.
void ReadState(Reader& r, const json& sj, const std::string& field, AnimatorState& st) {
    if (!sj.is_object()) {
        r.Fail(field, "must be an object");
        return;
    }
    if (!sj.contains("name") || !sj["name"].is_string() || sj["name"].get<std::string>().empty()) {
        r.Fail(field + ".name", "is missing");
        return;
    }
    st.name = sj["name"].get<std::string>();
    st.hash = AnimationHash(st.name);
    st.clip.name = st.name;
    if (sj.contains("clip")) {
        if (!sj["clip"].is_string()) return r.Fail(field + ".clip", "must be text");
        st.clip.name = sj["clip"].get<std::string>();
    }
    // Kept within float range: a length or speed that overflows to infinity breaks the looping maths.
    auto finiteFloat = [](const json& v) {
        // Compared as double, before any narrowing: 1e39 is a valid double but above the float
        // limit of about 3.4e38. Negative numbers get through here and are rejected by the checks
        // that use it.
        return v.is_number() && v.get<double>() <= std::numeric_limits<float>::max();
    };
    if (!sj.contains("length") || !finiteFloat(sj["length"]) || sj["length"].get<double>() < 0)
        return r.Fail(field + ".length", "must be a number of seconds >= 0");
    st.clip.length = sj["length"].get<float>();
    if (sj.contains("loop")) {
        if (!sj["loop"].is_boolean()) return r.Fail(field + ".loop", "must be true or false");
        st.clip.loop = sj["loop"].get<bool>();
    }
    if (sj.contains("speed")) {
        if (!finiteFloat(sj["speed"]) || sj["speed"].get<double>() < 0)
            return r.Fail(field + ".speed", "must be a number >= 0");
        st.speed = sj["speed"].get<float>();
    }
    if (sj.contains("tracks")) {
        if (!sj["tracks"].is_array()) return r.Fail(field + ".tracks", "must be a list");
        for (size_t i = 0; i < sj["tracks"].size(); ++i)
            ReadTrack(r, sj["tracks"][i], field + ".tracks[" + std::to_string(i) + "]", st.clip.length,
                      st.clip);
    }
    if (sj.contains("events")) {
        if (!sj["events"].is_array()) return r.Fail(field + ".events", "must be a list");
        for (size_t i = 0; i < sj["events"].size(); ++i) {
            const json& ej = sj["events"][i];
            std::string ef = field + ".events[" + std::to_string(i) + "]";
            if (!ej.is_object() || !ej.contains("name") || !ej["name"].is_string() ||
                ej["name"].get<std::string>().empty()) {
                r.Fail(ef + ".name", "is missing");
                continue;
            }
            if (!ej.contains("time") || !ej["time"].is_number() || ej["time"].get<double>() < 0 ||
                ej["time"].get<float>() > st.clip.length + 1e-4f) {
                r.Fail(ef + ".time", "must be a number of seconds within the state's length");
                continue;
            }
            // An event within the margin past the end is pulled back to the length, so 1.00005 in
            // a clip of 1 becomes 1.
            st.clip.events.push_back(
                {std::min(ej["time"].get<float>(), st.clip.length), ej["name"].get<std::string>()});
        }
        // The file may list events in any order; the stable sort keeps those at the same time in
        // file order.
        std::stable_sort(
            st.clip.events.begin(), st.clip.events.end(),
            [](const AnimationEventMark& a, const AnimationEventMark& b) { return a.time < b.time; });
    }
}

} // namespace

bool ParseAnimatorController(const json& doc, const std::filesystem::path& file, AnimatorController& out,
                             std::vector<std::string>& errors) {
    Reader r{file, errors};
    out.states.clear();
    out.defaultState = -1;
    out.source = file.string();
    if (!doc.is_object()) {
        r.Fail("(document)", "must be an object with \"states\"");
        return false;
    }
    if (doc.contains("updateMode")) {
        std::string mode = doc["updateMode"].is_string() ? doc["updateMode"].get<std::string>() : "";
        if (mode == "Normal")
            out.updateMode = AnimatorUpdateMode::Normal;
        else if (mode == "UnscaledTime")
            out.updateMode = AnimatorUpdateMode::UnscaledTime;
        else
            r.Fail("updateMode", "must be \"Normal\" or \"UnscaledTime\"");
    }
    if (!doc.contains("states") || !doc["states"].is_array()) {
        r.Fail("states", "must be a list of states");
        return false;
    }
    for (size_t i = 0; i < doc["states"].size(); ++i) {
        AnimatorState st;
        std::string field = "states[" + std::to_string(i) + "]";
        ReadState(r, doc["states"][i], field, st);
        // Checked before the push, or the state would find itself. The comparison is by hash,
        // since that is how states are looked up; a state that yielded no name is skipped.
        if (!st.name.empty() && out.FindState(st.hash) >= 0)
            r.Fail(field + ".name", "repeats \"" + st.name + "\"");
        // Pushed even when reading it failed, so that out.states[i] keeps matching states[i] in
        // the document, which the next pass depends on.
        out.states.push_back(std::move(st));
    }
    // A second pass, because next may name a state that comes later in the list.
    for (size_t i = 0; i < doc["states"].size() && i < out.states.size(); ++i) {
        const json& sj = doc["states"][i];
        if (!sj.is_object() || !sj.contains("next")) continue;
        int index = sj["next"].is_string() ? out.FindState(AnimationHash(sj["next"].get<std::string>())) : -1;
        if (index < 0)
            r.Fail("states[" + std::to_string(i) + "].next", "names no state of this machine");
        else if (out.states[i].clip.loop)
            r.Fail("states[" + std::to_string(i) + "].next", "needs a state that does not loop");
        out.states[i].next = index;
    }
    // Without an explicit default the first state is used; an empty list leaves -1 and is not an
    // error.
    if (doc.contains("defaultState")) {
        const json& d = doc["defaultState"];
        int index = d.is_string() ? out.FindState(AnimationHash(d.get<std::string>())) : -1;
        if (index < 0) r.Fail("defaultState", "names no state of this machine");
        out.defaultState = index;
    } else if (!out.states.empty()) {
        out.defaultState = 0;
    }
    // One error anywhere discards all states, though source and updateMode stay as set.
    if (!r.ok) {
        out.states.clear();
        out.defaultState = -1;
    }
    return r.ok;
}

} // namespace engine
