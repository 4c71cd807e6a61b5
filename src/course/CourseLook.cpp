/*
 * Draws the pieces of the course by adding shape renderers to objects the caller hands in. Each
 * method puts its first shape on the given object and hangs further ones on child objects made by
 * Part, lifting the sorting order where one shape must cover another. Directional pieces are laid
 * out from the along and inward vectors, so the same code serves a floor on any side without
 * turning the object. Those vectors are expected to be unit length and parallel to an axis. No
 * state is kept here between calls.
 */
#include "course/CourseLook.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/ShapeRenderer.h"
#include "engine/scene/GameObject.h"
#include "look/Style.h"

namespace Korvel::Tumbra {

namespace {

using engine::Vec2;

engine::Color StyleColor(const char* name) {
    return Style::Get().color(name);
}

// Returns the new renderer so that the caller can add what only some shapes need: a corner radius,
// an outline width or a gradient.
engine::ShapeRenderer& Shape(engine::GameObject& go, engine::ShapeKind kind, Vec2 size, engine::Color color,
                             int order, Vec2 offset = {}) {
    auto& s = go.AddComponent<engine::ShapeRenderer>();
    s.shape = kind;
    s.size = size;
    s.offset = offset;
    s.SetColor(color);
    s.SetSortingOrder(order);
    return s;
}

// The points are in the object's local space and must follow the outline in order.
engine::ShapeRenderer& Polygon(engine::GameObject& go, std::vector<Vec2> points, engine::Color color,
                               int order) {
    auto& s = go.AddComponent<engine::ShapeRenderer>();
    s.shape = engine::ShapeKind::Polygon;
    s.points = std::move(points);
    s.SetColor(color);
    s.SetSortingOrder(order);
    return s;
}

// A child object for one more shape (a component of each kind per object).
engine::GameObject& Part(engine::GameObject& parent, const char* name) {
    return engine::GameObject::Create(name, &parent.transform());
}

// Sizes must not be negative, while along or inward may point to the minus side of an axis.
Vec2 Abs(Vec2 v) {
    return {std::fabs(v.x), std::fabs(v.y)};
}

// A box of the given length along and depth inward, in local axes.
Vec2 Box(Vec2 along, Vec2 inward, float length, float depth) {
    // For along (0, -1), inward (1, 0), length 2 and depth 0.5 this gives (0.5, 2). It holds for
    // axis-parallel directions only.
    return Abs(along) * length + Abs(inward) * depth;
}

// A chevron pointing the way of dir, centred on c.
std::vector<Vec2> Chevron(Vec2 c, Vec2 dir, Vec2 side, float size) {
    // w is the stroke's thickness measured along dir. With size 1 the tip lies 0.5 ahead of c, the
    // notch behind it at 0.28, and the arms end between 0.05 and 0.27 behind c.
    const float w = size * 0.22f;
    return {c + dir * (size * 0.5f),
            c + side * size * 0.5f - dir * (size * 0.05f),
            c + side * size * 0.5f - dir * (size * 0.05f + w),
            c + dir * (size * 0.5f - w),
            c - side * size * 0.5f - dir * (size * 0.05f + w),
            c - side * size * 0.5f - dir * (size * 0.05f)};
}

std::vector<Vec2> Star(float outer, float inner, int points) {
    std::vector<Vec2> out;
    for (int i = 0; i < points * 2; ++i) {
        // Starts straight up and steps half a point at a time, so even steps are tips and odd ones
        // notches. Five points give ten corners, 36 degrees apart.
        float a = 3.14159265f / 2 + static_cast<float>(i) * 3.14159265f / static_cast<float>(points);
        float r = i % 2 == 0 ? outer : inner;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

} // namespace

void CourseLook::Cell(engine::GameObject& cell, float size, Vec2 along, Vec2 inward, bool walkway) {
    // Leaves 6% of the size free, so that tiles set one size apart show a gap between rows.
    const float inset = size * 0.94f;
    auto& body = Shape(cell, engine::ShapeKind::RoundedRectangle, {inset, inset},
                       StyleColor(walkway ? "walkway" : "ground"), kCells);
    body.cornerRadius = size * 0.14f;
    // The lit top edge faces the runner, so the floor reads at a glance on every side.
    auto& top =
        Shape(Part(cell, "Top"), engine::ShapeKind::RoundedRectangle, Box(along, inward, inset, size * 0.2f),
              walkway ? engine::Color::White().WithAlpha(0.55f) : StyleColor("groundTop"), kCells + 1,
              inward * (inset / 2 - size * 0.1f));
    // The strip's centre is half its depth inside the tile's inner edge: for size 1 at 0.47 - 0.1
    // = 0.37, so both edges meet at 0.47.
    top.cornerRadius = size * 0.08f;
    // Shifted a little to the floor side: for size 1 the arrow reaches 0.17 inward, clear of the
    // strip that begins at 0.27.
    if (walkway)
        Polygon(Part(cell, "Arrow"), Chevron(-inward * (size * 0.08f), along, inward, size * 0.5f),
                StyleColor("ink"), kCells + 1);
}

void CourseLook::Thorn(engine::GameObject& scaler, float width, float height, Vec2 along, Vec2 inward) {
    // Two spikes: a shape no coin or tile has.
    const Vec2 base = -inward * (height / 2);
    // The thorn is centred on the object, with its foot half the height below and its tips half
    // the height above.
    const float half = width / 2;
    // Corner, tip, valley, tip, corner. For width 1 the tips stand at -0.25 and 0.25 along the
    // ground.
    std::vector<Vec2> spikes = {base - along * half, base - along * (half * 0.5f) + inward * height, base,
                                base + along * (half * 0.5f) + inward * height, base + along * half};
    Polygon(scaler, spikes, StyleColor("thorn"), kDevices);
    Polygon(Part(scaler, "Shade"),
            {base - along * half, base + along * half, base + inward * (height * 0.25f)},
            StyleColor("shadow").WithAlpha(0.35f), kDevices + 1);
}

// The chevrons take inward as their direction, because a pad throws the runner off its floor. For
// width 1 the spring ends at 0.16 and the arrow spans about 0.27 to 0.7, so these two never
// overlap and can share an order; the mark lies on the spring and needs a higher one.
void CourseLook::Pad(engine::GameObject& pad, float width, Vec2 along, Vec2 inward) {
    auto& spring = Shape(pad, engine::ShapeKind::RoundedRectangle, Box(along, inward, width, width * 0.32f),
                         StyleColor("jumpPad"), kDevices);
    spring.cornerRadius = width * 0.14f;
    Polygon(Part(pad, "Arrow"), Chevron(inward * (width * 0.42f), inward, along, width * 0.55f),
            StyleColor("jumpPad"), kDevices);
    Polygon(Part(pad, "Mark"), Chevron({0, 0}, inward, along, width * 0.24f), StyleColor("ink"),
            kDevices + 1);
}

void CourseLook::Plank(engine::GameObject& plank, float length, float thickness, Vec2 along, Vec2 inward) {
    auto& board = Shape(plank, engine::ShapeKind::RoundedRectangle, Box(along, inward, length, thickness),
                        StyleColor("bridge"), kDevices);
    board.cornerRadius = thickness * 0.3f;
    // Board joints every half unit.
    const int joints = static_cast<int>(length / 0.5f);
    // Starts at 1 because the plank's ends need no line. Length 1.8 gives three boards of 0.6 with
    // lines at -0.3 and 0.3; a plank shorter than 1 gets none.
    for (int i = 1; i < joints; ++i) {
        Vec2 at = along * (-length / 2 + static_cast<float>(i) * length / static_cast<float>(joints));
        Shape(Part(plank, "Joint"), engine::ShapeKind::Rectangle, Box(along, inward, 0.03f, thickness * 0.7f),
              StyleColor("accentDark"), kDevices + 1, at);
    }
}

// The burst ring goes on its own object, apart from the image, and is drawn over the coin's three
// layers.
void CourseLook::Coin(engine::GameObject& image, engine::GameObject& burst, float size) {
    Shape(image, engine::ShapeKind::Circle, {size, size}, StyleColor("coinDark"), kCoins);
    Shape(Part(image, "Face"), engine::ShapeKind::Circle, {size * 0.8f, size * 0.8f}, StyleColor("coin"),
          kCoins + 1);
    Shape(Part(image, "Mark"), engine::ShapeKind::RoundedRectangle, {size * 0.16f, size * 0.44f},
          StyleColor("coinDark"), kCoins + 2)
        .cornerRadius = size * 0.08f;
    auto& ring =
        Shape(burst, engine::ShapeKind::Circle, {size * 1.8f, size * 1.8f}, StyleColor("coin"), kCoins + 3);
    ring.outlineWidth = size * 0.12f;
}

void CourseLook::Item(engine::GameObject& itemObj, ItemType itemType, float size) {
    Shape(itemObj, engine::ShapeKind::Circle, {size, size}, StyleColor("panel"), kItems);
    auto& edge = Shape(Part(itemObj, "Edge"), engine::ShapeKind::Circle, {size, size}, StyleColor("coinDark"),
                       kItems + 1);
    edge.outlineWidth = size * 0.08f;
    engine::GameObject& mark = Part(itemObj, "Mark");
    // Marks are sized in fractions of half the badge, which keeps them inside its rim.
    const float s = size * 0.5f;
    switch (itemType) {
    case ItemType::Gigantism: // a big arrow: the runner grows
        Polygon(mark,
                {{0, s * 0.55f},
                 {s * 0.5f, 0},
                 {s * 0.2f, 0},
                 {s * 0.2f, -s * 0.55f},
                 {-s * 0.2f, -s * 0.55f},
                 {-s * 0.2f, 0},
                 {-s * 0.5f, 0}},
                StyleColor("primary"), kItems + 2);
        break;
    case ItemType::Bridge: // a plank laid over a gap between two blocks
        // Sorted above the two blocks, whose tops it overlaps slightly: its lower edge is at -0.08
        // s and theirs at -0.05 s.
        Shape(mark, engine::ShapeKind::RoundedRectangle, {s * 1.3f, s * 0.36f}, StyleColor("bridge"),
              kItems + 3, {0, s * 0.1f})
            .cornerRadius = s * 0.1f;
        Shape(Part(mark, "Left"), engine::ShapeKind::RoundedRectangle, {s * 0.4f, s * 0.5f},
              StyleColor("inkSoft"), kItems + 2, {-s * 0.45f, -s * 0.3f})
            .cornerRadius = s * 0.08f;
        Shape(Part(mark, "Right"), engine::ShapeKind::RoundedRectangle, {s * 0.4f, s * 0.5f},
              StyleColor("inkSoft"), kItems + 2, {s * 0.45f, -s * 0.3f})
            .cornerRadius = s * 0.08f;
        break;
    case ItemType::FeverTime: // a star
        Polygon(mark, Star(s * 0.62f, s * 0.27f, 5), StyleColor("secondary"), kItems + 2);
        break;
    // The badge keeps its disc and edge, and the mark object stays empty.
    case ItemType::None:
        break;
    }
}

void CourseLook::Backdrop(engine::GameObject& backdrop, float halfSide) {
    auto& fill = Shape(backdrop, engine::ShapeKind::RoundedRectangle, {halfSide * 2, halfSide * 2},
                       StyleColor("courseFill"), kBackdrop);
    fill.cornerRadius = 0.1f;
}

void CourseLook::FeverBackground(engine::GameObject& background, float halfSide) {
    // Warm and nearly opaque: fever time must read at a glance, not as a dimmed sky.
    auto& glow = Shape(background, engine::ShapeKind::Rectangle, {halfSide * 6, halfSide * 6},
                       StyleColor("accent"), kBackdrop - 1);
    glow.SetGradient(engine::GradientDirection::Vertical, StyleColor("primary").WithAlpha(0.85f),
                     StyleColor("accent").WithAlpha(0.85f));
}

} // namespace Korvel::Tumbra
