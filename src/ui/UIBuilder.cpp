/*
 * Builds UI objects by adding engine components to new game objects and dressing them from the
 * shared Style. The calls stack: a button, panel or ribbon gets its object and layout from
 * CreateRect and its background from AddImage, while button and ribbon put their text on a
 * stretched child through AddText. Each function returns a reference to a component it added, so
 * values set on it afterwards override the ones chosen here.
 */
#include "ui/UIBuilder.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "look/Style.h"

namespace Korvel::Tumbra::UIBuilder {

// Built of engine widgets throughout.
using namespace engine;

Canvas& CreateCanvas(const std::string& name, int sortingOrder) {
    GameObject& go = GameObject::Create(name);
    auto& scaler = go.AddComponent<CanvasScaler>();
    scaler.referenceResolution = {1080, 1920};
    scaler.matchWidthOrHeight = 0.5f;
    auto& canvas = go.AddComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    return canvas;
}

RectTransform& CreateRect(const std::string& name, Transform& parent, Vec2 anchor, Vec2 size, Vec2 position) {
    GameObject& go = GameObject::Create(name, &parent);
    auto& rt = go.AddComponent<RectTransform>();
    rt.SetAnchor(anchor);
    rt.sizeDelta = size;
    rt.anchoredPosition = position;
    return rt;
}

RectTransform& CreateStretched(const std::string& name, Transform& parent) {
    // CreateRect's default anchor and size are placeholders that Stretch replaces.
    RectTransform& rt = CreateRect(name, parent);
    rt.Stretch();
    return rt;
}

Image& AddImage(RectTransform& rt, const std::string& colorName) {
    auto& img = rt.gameObject().AddComponent<Image>();
    img.SetColor(Style::Get().color(colorName));
    return img;
}

Text& AddText(RectTransform& rt, const std::string& text, const std::string& role,
              const std::string& colorName) {
    auto& t = rt.gameObject().AddComponent<Text>();
    TypeRole tr = Style::Get().type(role);
    t.SetText(text);
    t.fontSize = tr.size;
    t.bold = tr.bold;
    t.SetColor(Style::Get().color(colorName));
    return t;
}

Button& CreateButton(const std::string& name, Transform& parent, const std::string& label,
                     const std::string& colorName, Vec2 size, Vec2 position, Vec2 anchor) {
    const Style& s = Style::Get();
    RectTransform& rt = CreateRect(name, parent, anchor, size, position);
    Image& bg = AddImage(rt, colorName);
    bg.shape = ImageShape::RoundedRectangle;
    // Capped at half the height, where the ends become half circles: with size.y 60, a style
    // radius of 40 is cut to 30.
    bg.cornerRadius = std::min(s.radius("button"), size.y * 0.5f);
    bg.gradient = GradientDirection::Vertical;
    // The gradient's second colour is looked up by suffix, so "primary" is paired with
    // "primaryDark" in the style.
    bg.gradientColor = s.color(colorName + "Dark");
    bg.shadow = s.shadow("button");
    auto& button = rt.gameObject().AddComponent<Button>();
    button.SetTargetGraphic(&bg);
    // An empty label creates no child object, so code that reaches for the button's first child
    // needs a label.
    if (!label.empty()) {
        RectTransform& lr = CreateStretched(name + "Label", rt.transform());
        Text& t = AddText(lr, label, "button", "textOnColor");
        // The label covers the whole button, so it is left out of raycasts and pointer hits land
        // on the background.
        t.raycastTarget = false;
        t.shadow = s.shadow("text");
    }
    return button;
}

Image& CreatePanel(const std::string& name, Transform& parent, Vec2 size, Vec2 position) {
    const Style& s = Style::Get();
    RectTransform& rt = CreateRect(name, parent, {0.5f, 0.5f}, size, position);
    Image& img = AddImage(rt, "panel");
    img.shape = ImageShape::RoundedRectangle;
    img.cornerRadius = s.radius("panel");
    img.shadow = s.shadow("panel");
    return img;
}

engine::RectTransform& CreateRibbon(engine::Transform& window, const std::string& text) {
    const Style& style = Style::Get();
    engine::RectTransform& ribbon = CreateRect("Ribbon", window, {0.5f, 1}, {620, 150}, {0, 0});
    engine::Image& image = AddImage(ribbon, "primary");
    image.shape = engine::ImageShape::RoundedRectangle;
    // Half of the 150 height, which gives the ribbon its round ends.
    image.cornerRadius = 75;
    image.gradient = engine::GradientDirection::Vertical;
    image.gradientColor = style.color("primaryDark");
    image.shadow = style.shadow("button");
    engine::Text& label = AddText(CreateStretched("Text", ribbon.transform()), text, "title", "textOnColor");
    // Must follow AddText, which has already set the size of the "title" role.
    label.fontSize = 84;
    label.raycastTarget = false;
    label.shadow = style.shadow("text");
    return ribbon;
}

} // namespace Korvel::Tumbra::UIBuilder
