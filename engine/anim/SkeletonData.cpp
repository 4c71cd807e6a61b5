/*
 * Turns a skeleton's JSON document into bones, shapes and clips, and offers lookups by name on the
 * result. ParseSkeleton reads the palette first, then the bones, then the shapes and clips,
 * because the later parts refer to the earlier ones by name. Problems are reported through the
 * Reader with the path of the field, and reading mostly goes on, so one run can show several. The
 * lookups serve both the parser, which uses them to find repeated and unknown names, and users of
 * the finished data.
 */
#include "engine/anim/SkeletonData.h"

#include <algorithm>

#include "engine/anim/detail/DefinitionReader.h"

namespace engine {
namespace {

using nlohmann::json;

// The skeleton's fields add optional numbers, texts and name lists to the shared checks.
struct Reader : DefinitionReader {
    // An optional number; a present value of another type is an error.
    float Number(const json& obj, const char* key, const std::string& field, float def) {
        // Each caller picks the default that suits the field: 1 for a bone's scale, 0 for its
        // position, and -1 for a clip's length so that a missing one fails the check there.
        if (!obj.contains(key)) return def;
        if (!obj[key].is_number()) {
            Fail(field + "." + key, "must be a number");
            return def;
        }
        return obj[key].get<float>();
    }
    // Gives empty text on a failure. Callers test for that before they check the content, so a
    // missing field does not also get a message about an unknown name.
    std::string Text(const json& obj, const char* key, const std::string& field, bool required) {
        if (!obj.contains(key)) {
            if (required) Fail(field + "." + key, "is missing");
            return {};
        }
        if (!obj[key].is_string()) {
            Fail(field + "." + key, "must be text");
            return {};
        }
        return obj[key].get<std::string>();
    }
    std::vector<std::string> TextList(const json& obj, const char* key, const std::string& field) {
        std::vector<std::string> out;
        if (!obj.contains(key)) return out;
        if (!obj[key].is_array()) {
            Fail(field + "." + key, "must be a list of clip names");
            return out;
        }
        // A wrong entry is reported and left out while the others are kept. An absent list and an
        // empty one give the same result.
        for (const auto& v : obj[key])
            if (v.is_string())
                out.push_back(v.get<std::string>());
            else
                Fail(field + "." + key, "must be a list of clip names");
        return out;
    }
};

// Gives false for an unknown name. The ease is written by ParseEase alone, so "linear" and "step"
// leave the caller's value to stand.
bool ParseKeyMode(const std::string& text, KeyInterpolation& mode, Ease& ease) {
    if (text == "linear")
        mode = KeyInterpolation::Linear;
    else if (text == "step")
        mode = KeyInterpolation::Step;
    else if (ParseEase(text.c_str(), ease))
        mode = KeyInterpolation::Eased;
    else
        return false;
    return true;
}

void ReadBones(Reader& r, const json& doc, SkeletonData& out) {
    if (!doc.contains("bones") || !doc["bones"].is_array() || doc["bones"].empty()) {
        r.Fail("bones", "must be a list of at least one bone");
        return;
    }
    for (size_t i = 0; i < doc["bones"].size(); ++i) {
        const json& b = doc["bones"][i];
        std::string f = "bones[" + std::to_string(i) + "]";
        if (!b.is_object()) {
            r.Fail(f, "must be an object");
            continue;
        }
        BoneData bone;
        bone.name = r.Text(b, "name", f, true);
        // The bone itself is not in the list yet, so a match here is an earlier bone of the same
        // name.
        if (!bone.name.empty() && out.FindBone(bone.name) >= 0)
            r.Fail(f + ".name", "repeats \"" + bone.name + "\"");
        std::string parent = r.Text(b, "parent", f, false);
        if (!parent.empty()) {
            // Only bones already read can be found, so a parent's index is always below its
            // child's and cycles cannot form. It also means that the first bone can name no
            // parent.
            bone.parent = out.FindBone(parent);
            if (bone.parent < 0) r.Fail(f + ".parent", "names no earlier bone: \"" + parent + "\"");
        } else if (i > 0) {
            r.Fail(f + ".parent", "is missing (only the first bone is the root)");
        }
        bone.length = r.Number(b, "length", f, 0);
        bone.x = r.Number(b, "x", f, 0);
        bone.y = r.Number(b, "y", f, 0);
        bone.rotation = r.Number(b, "rotation", f, 0);
        bone.scaleX = r.Number(b, "scaleX", f, 1);
        bone.scaleY = r.Number(b, "scaleY", f, 1);
        out.bones.push_back(std::move(bone));
    }
}

void ReadShapes(Reader& r, const json& doc, SkeletonData& out) {
    if (!doc.contains("shapes") || !doc["shapes"].is_array()) {
        r.Fail("shapes", "must be a list of shapes");
        return;
    }
    for (size_t i = 0; i < doc["shapes"].size(); ++i) {
        const json& s = doc["shapes"][i];
        std::string f = "shapes[" + std::to_string(i) + "]";
        if (!s.is_object()) {
            r.Fail(f, "must be an object");
            continue;
        }
        SkeletonShapeData shape;
        shape.name = r.Text(s, "name", f, false);
        std::string bone = r.Text(s, "bone", f, true);
        // FindBone gives -1 for an unknown bone, which is why the length lookup below checks the
        // range before it indexes.
        shape.bone = out.FindBone(bone);
        if (!bone.empty() && shape.bone < 0) r.Fail(f + ".bone", "names no bone: \"" + bone + "\"");
        std::string type = r.Text(s, "type", f, true);
        if (type == "circle")
            shape.kind = SkeletonShapeKind::Circle;
        else if (type == "roundedRect")
            shape.kind = SkeletonShapeKind::RoundedRect;
        else if (type == "capsule")
            shape.kind = SkeletonShapeKind::Capsule;
        else if (!type.empty())
            r.Fail(f + ".type", "must be circle, roundedRect or capsule");
        shape.x = r.Number(s, "x", f, 0);
        shape.y = r.Number(s, "y", f, 0);
        shape.rotation = r.Number(s, "rotation", f, 0);
        shape.width = r.Number(s, "width", f, 0);
        shape.height = r.Number(s, "height", f, 0);
        shape.radius = r.Number(s, "radius", f, 0);
        float boneLength = shape.bone >= 0 && shape.bone < static_cast<int>(out.bones.size())
                               ? out.bones[shape.bone].length
                               : 0;
        // A shape without its own length takes that of its bone, so a capsule can follow the
        // bone's length without repeating the number.
        shape.length = r.Number(s, "length", f, boneLength);
        // The default order is the place in the file. The value is cut to a whole number, so 1.9
        // counts as 1.
        shape.order = static_cast<int>(r.Number(s, "order", f, static_cast<float>(i)));
        shape.color = r.Text(s, "color", f, true);
        // This relies on the palette having been read already; a name it lacks must itself be a
        // hex colour.
        if (!shape.color.empty() && !out.palette.count(shape.color) && !IsHexColor(shape.color))
            r.Fail(f + ".color", "is neither a palette entry nor \"#RRGGBB\": \"" + shape.color + "\"");
        // The sizes needed depend on the kind: a rounded rectangle needs width and height and may
        // have radius 0, while circles and capsules need a radius.
        if (shape.kind == SkeletonShapeKind::RoundedRect && (shape.width <= 0 || shape.height <= 0))
            r.Fail(f + ".width", "and height must be above 0 for a rounded rectangle");
        if (shape.kind != SkeletonShapeKind::RoundedRect && shape.radius <= 0)
            r.Fail(f + ".radius", "must be above 0");
        shape.onlyIn = r.TextList(s, "onlyIn", f);
        shape.hiddenIn = r.TextList(s, "hiddenIn", f);
        out.shapes.push_back(std::move(shape));
    }
    // Shapes end up in ascending order, and the stable sort keeps file order among equals. If the
    // third shape asks for order 0 and the first two use their defaults 0 and 1, the result is
    // first, third, second.
    std::stable_sort(
        out.shapes.begin(), out.shapes.end(),
        [](const SkeletonShapeData& a, const SkeletonShapeData& b) { return a.order < b.order; });
}

// Maps a timeline's name to the properties it drives. Only "scale" gives two, so the caller makes
// a list of tracks rather than one.
bool BonePropertiesOf(const std::string& name, std::vector<TrackProperty>& out) {
    if (name == "rotation")
        out = {TrackProperty::RotationZ};
    else if (name == "x")
        out = {TrackProperty::PositionX};
    else if (name == "y")
        out = {TrackProperty::PositionY};
    else if (name == "scaleX")
        out = {TrackProperty::ScaleX};
    else if (name == "scaleY")
        out = {TrackProperty::ScaleY};
    else if (name == "scale")
        out = {TrackProperty::ScaleX, TrackProperty::ScaleY};
    else
        return false;
    return true;
}

// Clip.length must be set before this call, since the key times are checked against it. The json
// type walks objects in sorted key order, so tracks follow the bone names alphabetically and not
// the file.
void ReadClipTracks(Reader& r, const json& bones, const std::string& f, const SkeletonData& out,
                    SkeletonClip& clip) {
    if (!bones.is_object()) return r.Fail(f, "must map bone names to their timelines");
    for (auto it = bones.begin(); it != bones.end(); ++it) {
        std::string bf = f + "." + it.key();
        int bone = out.FindBone(it.key());
        if (bone < 0) {
            r.Fail(bf, "names no bone");
            continue;
        }
        if (!it.value().is_object()) {
            r.Fail(bf, "must map rotation, x, y, scale, scaleX or scaleY to keys");
            continue;
        }
        for (auto pt = it.value().begin(); pt != it.value().end(); ++pt) {
            std::string pf = bf + "." + pt.key();
            std::vector<TrackProperty> props;
            if (!BonePropertiesOf(pt.key(), props)) {
                r.Fail(pf, "is not rotation, x, y, scale, scaleX or scaleY");
                continue;
            }
            if (!pt.value().is_array() || pt.value().empty()) {
                r.Fail(pf, "must be a list of [time, value, \"ease\"?] keys");
                continue;
            }
            std::vector<Keyframe> keys;
            // Starting below 0 lets a first key at time 0 pass the order check.
            float last = -1;
            for (const json& k : pt.value()) {
                // A key is a time, a value and an optional interpolation name; without the name it
                // is linear. The first bad key ends its timeline, so a timeline gives one message
                // at most.
                if (!k.is_array() || k.size() < 2 || k.size() > 3 || !k[0].is_number() || !k[1].is_number()) {
                    r.Fail(pf, "must be a list of [time, value, \"ease\"?] keys");
                    break;
                }
                Keyframe key{k[0].get<float>(), k[1].get<float>(), KeyInterpolation::Linear, Ease::Linear};
                if (k.size() == 3 && (!k[2].is_string() ||
                                      !ParseKeyMode(k[2].get<std::string>(), key.interpolation, key.ease))) {
                    r.Fail(pf,
                           "has an unknown interpolation (linear, step or an ease name such as InOutSine)");
                    break;
                }
                // Equal times are allowed, so two keys can share a moment. The small margin
                // absorbs rounding at the end: with length 0.3, a key at 0.30005 passes and one at
                // 0.3002 does not.
                if (key.time < last || key.time < 0 || key.time > clip.length + 1e-4f) {
                    r.Fail(pf, "has key times out of order or outside the clip's length");
                    break;
                }
                last = key.time;
                keys.push_back(key);
            }
            // For "scale", both axes get their own copy of the same keys: [[0, 1], [0.5, 1.2]]
            // becomes one ScaleX and one ScaleY track.
            for (TrackProperty p : props)
                clip.tracks.push_back(BoneTrack{bone, p, keys});
        }
    }
}

void ReadClips(Reader& r, const json& doc, SkeletonData& out) {
    if (!doc.contains("clips") || !doc["clips"].is_array()) {
        r.Fail("clips", "must be a list of clips");
        return;
    }
    for (size_t i = 0; i < doc["clips"].size(); ++i) {
        const json& c = doc["clips"][i];
        std::string f = "clips[" + std::to_string(i) + "]";
        if (!c.is_object()) {
            r.Fail(f, "must be an object");
            continue;
        }
        SkeletonClip clip;
        clip.name = r.Text(c, "name", f, true);
        // The clip joins the list only at the end of this pass, so it cannot be taken for its own
        // duplicate.
        if (!clip.name.empty() && out.FindClip(clip.name))
            r.Fail(f + ".name", "repeats \"" + clip.name + "\"");
        clip.length = r.Number(c, "length", f, -1);
        // A missing length arrives as -1 and gets the same message as a zero or negative one.
        if (clip.length <= 0) r.Fail(f + ".length", "must be a number of seconds above 0");
        if (c.contains("loop") && !c["loop"].is_boolean()) r.Fail(f + ".loop", "must be true or false");
        clip.loop = c.value("loop", false);
        if (c.contains("bones")) ReadClipTracks(r, c["bones"], f + ".bones", out, clip);
        out.clips.push_back(std::move(clip));
    }
}

} // namespace

// A linear search that returns the first match, or -1. ReadBones calls it while the list is still
// growing, which is how it sees earlier bones only.
int SkeletonData::FindBone(const std::string& n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return static_cast<int>(i);
    return -1;
}

// The pointer refers into clips, so it stays valid only while that list is unchanged.
const SkeletonClip* SkeletonData::FindClip(const std::string& n) const {
    for (const auto& c : clips)
        if (c.name == n) return &c;
    return nullptr;
}

// A palette entry wins over reading the text as a hex colour. For parsed shapes one of the two
// applies, because ReadShapes reports other texts.
Color SkeletonData::PaletteColor(const std::string& n) const {
    if (auto it = palette.find(n); it != palette.end()) return it->second;
    return Color::FromHex(n.c_str());
}

// Builds one root bone with one magenta box on it and no clips, so FindClip gives null for every
// name.
SkeletonData SkeletonData::Placeholder() {
    SkeletonData d;
    d.name = "placeholder";
    d.placeholder = true;
    // Only the name is given; the box below keeps the default bone index of its type.
    d.bones.push_back(BoneData{"root"});
    SkeletonShapeData box;
    box.name = "placeholder";
    box.kind = SkeletonShapeKind::RoundedRect;
    box.y = 0.5f;
    box.width = 0.8f;
    box.height = 1.0f;
    box.radius = 0.05f;
    box.color = "#FF00FF";
    d.shapes.push_back(box);
    return d;
}

// Replaces whatever out held. On a false result it may be partly filled, so the caller has to look
// at the result before using it. The name is left empty here; only source is set from the file.
bool ParseSkeleton(const json& doc, const std::filesystem::path& file, SkeletonData& out,
                   std::vector<std::string>& errors) {
    Reader r{{file, errors}};
    out = SkeletonData{};
    out.source = file.string();
    if (!doc.is_object()) {
        r.Fail("(document)", "must be an object with bones, shapes and clips");
        return false;
    }
    if (doc.contains("palette")) {
        if (!doc["palette"].is_object())
            r.Fail("palette", "must map names to \"#RRGGBB\" colours");
        else
            for (auto it = doc["palette"].begin(); it != doc["palette"].end(); ++it) {
                if (!it.value().is_string() || !IsHexColor(it.value().get<std::string>())) {
                    r.Fail("palette." + it.key(), "must be \"#RRGGBB\" or \"#RRGGBBAA\"");
                    continue;
                }
                out.palette[it.key()] = Color::FromHex(it.value().get<std::string>().c_str());
            }
    }
    ReadBones(r, doc, out);
    // Shapes and clips name bones, so reading on after a broken bone list would add a message for
    // each reference to a bone that failed. A palette error stops here too, as ok covers
    // everything read so far.
    if (!r.ok) return false;
    ReadShapes(r, doc, out);
    ReadClips(r, doc, out);
    // Shapes and clips are both read before the result is given, so problems in both show up
    // together.
    return r.ok;
}

} // namespace engine
