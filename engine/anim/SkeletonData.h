#pragma once
// A 2D skeleton drawn from shapes: bones in parent order, shapes attached to bones, and named clips
// that move the bones away from their rest pose. Read from data/anim/<name>.json.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/math/Vector.h"

namespace engine {

struct BoneData {
    std::string name;
    int parent = -1; // always an earlier bone
    float length = 0;
    float x = 0, y = 0; // rest position in the parent's space
    float rotation = 0; // rest angle, degrees
    float scaleX = 1, scaleY = 1;
};

enum class SkeletonShapeKind { Circle, RoundedRect, Capsule };

struct SkeletonShapeData {
    std::string name;
    int bone = 0;
    SkeletonShapeKind kind = SkeletonShapeKind::Circle;
    float x = 0, y = 0; // centre in the bone's space; a capsule starts here and runs along the bone
    float rotation = 0;
    float width = 0, height = 0;       // rounded rectangle
    float radius = 0;                  // circle radius, corner radius, capsule half thickness
    float length = 0;                  // capsule, from end centre to end centre
    std::string color;                 // palette entry
    int order = 0;                     // larger draws later (on top)
    std::vector<std::string> onlyIn;   // shown only while one of these clips plays, when not empty
    std::vector<std::string> hiddenIn; // hidden while one of these clips plays
};

// A bone timeline: rotation and position add to the rest pose, scale multiplies it.
struct BoneTrack {
    int bone = 0;
    TrackProperty property = TrackProperty::RotationZ; // RotationZ, PositionX/Y, ScaleX/Y
    std::vector<Keyframe> keys;
};

struct SkeletonClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<BoneTrack> tracks;
};

struct SkeletonData {
    std::string name;
    std::string source;
    std::vector<BoneData> bones;
    std::vector<SkeletonShapeData> shapes; // sorted by order
    std::vector<SkeletonClip> clips;
    std::unordered_map<std::string, Color> palette;
    bool placeholder = false; // stands in for a definition that could not be read

    int FindBone(const std::string& name) const;
    const SkeletonClip* FindClip(const std::string& name) const;
    Color PaletteColor(const std::string& name) const; // magenta for an unknown entry

    // A magenta box on one bone, drawn where a broken skeleton would be.
    static SkeletonData Placeholder();
};

// Fills out from the document; returns false and appends messages naming file and field on any problem.
bool ParseSkeleton(const nlohmann::json& doc, const std::filesystem::path& file, SkeletonData& out,
                   std::vector<std::string>& errors);

} // namespace engine
