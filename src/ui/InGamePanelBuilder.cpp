/*
 * Assembles the interface of the game scene in code: four panels, the climbing arrow hint and the
 * debug button. A panel builder first creates the panel component under the canvas, then adds
 * child rectangles with images and texts, and stores pointers to the parts that change at run time
 * in the panel's own fields. Once these are filled, it activates the panel's object and returns
 * the panel. Sibling order matters throughout, since a child created later is drawn over an
 * earlier one. Colours, shadows and text roles are passed as style names, while sizes and
 * positions are plain canvas units relative to an anchor point of the parent.
 */
#include "ui/InGamePanelBuilder.h"

#include <string>

#include "audio/HelperButton.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "look/Style.h"
#include "ui/GameButton.h"
#include "ui/PanelBuilder.h"
#include "ui/UIBuilder.h"

namespace Korvel::Tumbra {

namespace UB = UIBuilder;

namespace {

// A panel whose own animation states replace the shared entry.
template <class T>
T& BuildAnimatedPanel(const std::string& name, engine::Transform& canvas, const char* anim) {
    // None is passed while the panel is created, and the type becomes Animator only after the
    // panel's own animator is in place. Keep the three steps in this order, so that the type never
    // promises an animation the object does not have yet.
    T& panel = BuildPanel<T>(name, canvas, PanelBeginAnimationType::None);
    // The word "template" is required because the type of panel depends on T; without it the
    // compiler would read the "<" as a comparison.
    panel.gameObject().template AddComponent<engine::Animator>(anim);
    panel.panelBeginAnimationType = PanelBeginAnimationType::Animator;
    return panel;
}

// The anchor is a point of the parent from 0 to 1 and the position is an offset from it: {0.5f, 1}
// with y = -150 lies 150 below the middle of the top edge.
engine::Text& Label(const std::string& name, engine::Transform& parent, engine::Vec2 anchor,
                    engine::Vec2 size, engine::Vec2 position, const std::string& text,
                    const std::string& role, const std::string& colour) {
    engine::RectTransform& rt = UB::CreateRect(name, parent, anchor, size, position);
    engine::Text& label = UB::AddText(rt, text, role, colour);
    // Text takes no taps, so a touch on a label reaches the button or dim behind it.
    label.raycastTarget = false;
    return label;
}

// For text that stands directly on the scene or on a coloured surface: the colour is fixed to
// "textOnColor", and the style's text shadow sets it off from the background.
engine::Text& ShadowedLabel(const std::string& name, engine::Transform& parent, engine::Vec2 anchor,
                            engine::Vec2 size, engine::Vec2 position, const std::string& text,
                            const std::string& role) {
    engine::Text& label = Label(name, parent, anchor, size, position, text, role, "textOnColor");
    label.shadow = Style::Get().shadow("text");
    return label;
}

engine::Image& Pill(const std::string& name, engine::Transform& parent, engine::Vec2 anchor,
                    engine::Vec2 size, engine::Vec2 position, const std::string& colour) {
    engine::RectTransform& rt = UB::CreateRect(name, parent, anchor, size, position);
    engine::Image& image = UB::AddImage(rt, colour);
    image.shape = engine::ImageShape::RoundedRectangle;
    // Half the height turns the short sides into half circles: a chip of 260 x 110 gets a radius
    // of 55 and keeps 150 of straight edge. The width should therefore not be less than the
    // height.
    image.cornerRadius = size.y * 0.5f;
    image.shadow = Style::Get().shadow("button");
    image.raycastTarget = false;
    return image;
}

} // namespace

MainPanel& BuildMainPanel(engine::Transform& canvas) {
    MainPanel& panel = BuildPanel<MainPanel>("MainPanel", canvas);
    engine::Transform& root = panel.transform();
    // The display never takes a tap: a touch anywhere is the runner's jump.
    panel.GetComponent<engine::CanvasGroup>()->blocksRaycasts = false;

    // The address taken here is that of the component in the scene, not of a temporary, so the
    // pointer is good for as long as the label's object exists.
    panel.scoreDescriptionText =
        &ShadowedLabel("ScoreCaption", root, {0.5f, 1}, {600, 70}, {0, -150}, "SCORE", "body");
    panel.currentScoreText = &ShadowedLabel("Score", root, {0.5f, 1}, {700, 170}, {0, -265}, "0", "display");

    // The best score in a chip at the top right, captioned like the score so the star beside a
    // number is not read as a coin count.
    ShadowedLabel("BestCaption", root, {1, 1}, {260, 70}, {-160, -150}, "BEST", "body");
    engine::Image& chip = Pill("BestChip", root, {1, 1}, {260, 110}, {-160, -250}, "panel");
    engine::RectTransform& star = UB::CreateRect("Star", chip.transform(), {0, 0.5f}, {76, 76}, {58, 0});
    UB::AddImage(star, "accent").SetSprite("star");
    // The digits punch from their left edge, so a growing number moves away from the star.
    engine::Text& best =
        Label("Best", chip.transform(), {0, 0.5f}, {150, 80}, {110, 0}, "0", "heading", "ink");
    // With the pivot on the left edge, position 110 is where the digits begin. Their box of 150
    // then ends at 260, exactly the chip's right edge, so widening either means changing both.
    best.rectTransform()->pivot = {0, 0.5f};
    best.alignment = engine::TextAnchor::MiddleLeft;
    panel.bestScoreText = &best;

    // The banner over the caption while a new best is reached.
    engine::Image& banner = Pill("BestScoreBanner", root, {0.5f, 1}, {460, 110}, {0, -150}, "accent");
    banner.gradient = engine::GradientDirection::Vertical;
    banner.gradientColor = Style::Get().color("accentDark");
    banner.gameObject().AddComponent<engine::CanvasGroup>();
    Label("Text", banner.transform(), {0.5f, 0.5f}, {440, 100}, {0, 0}, "NEW BEST!", "heading",
          "textOnColor");
    // The panel keeps the banner's animator as its handle to it; the banner itself starts switched
    // off.
    panel.bestScoreAnimator = &banner.gameObject().AddComponent<engine::Animator>("anim/BestScoreBanner");
    banner.gameObject().SetActive(false);

    // The item in use with its gauge, bottom left.
    engine::RectTransform& item = UB::CreateRect("Item", root, {0, 0}, {190, 190}, {150, 200});
    engine::Image& back = UB::AddImage(item, "panel");
    back.shape = engine::ImageShape::Circle;
    back.shadow = Style::Get().shadow("button");
    // The gauge is a full disc that shows only as a ring, because IconBack is created after it and
    // covers its middle: (164 - 124) / 2 leaves a band 20 wide. Creating IconBack earlier, or
    // making it as large as the gauge, would spoil the ring.
    engine::RectTransform& gaugeRect = UB::CreateRect("Gauge", item.transform(), {0.5f, 0.5f}, {164, 164});
    engine::Image& gauge = UB::AddImage(gaugeRect, "gaugeFill");
    gauge.shape = engine::ImageShape::Circle;
    gauge.type = engine::ImageType::Filled;
    gauge.fillMethod = engine::FillMethod::Radial360;
    // Starts empty; the fraction from 0 to 1 is the part of the circle drawn.
    gauge.fillAmount = 0;
    panel.itemCoolTimeGaugeImage = &gauge;
    engine::RectTransform& iconBack = UB::CreateRect("IconBack", item.transform(), {0.5f, 0.5f}, {124, 124});
    UB::AddImage(iconBack, "panel").shape = engine::ImageShape::Circle;
    engine::RectTransform& icon = UB::CreateRect("Icon", item.transform(), {0.5f, 0.5f}, {96, 96});
    engine::Image& iconImage = UB::AddImage(icon, "textOnColor"); // white: the picture keeps its colours
    iconImage.preserveAspect = true;
    panel.itemImage = &iconImage;
    panel.itemObj = &item.gameObject();
    for (engine::Image* image : {&back, &gauge, &iconImage})
        image->raycastTarget = false;
    // Back, gauge and icon hang under this one object, so switching itemObj shows or hides them
    // together.
    item.gameObject().SetActive(false);

    panel.gameObject().SetActive(true);
    return panel;
}

ArrowAnim& BuildArrowAnim(engine::Transform& parent, int count, engine::Vec2 position) {
    constexpr float kStep = 64;
    engine::RectTransform& holder =
        UB::CreateRect("ArrowAnim", parent, {0.5f, 0.5f}, {120, kStep * static_cast<float>(count)}, position);
    // Children in lighting order: the bottom one first, so the hint climbs like a jump.
    for (int i = 0; i < count; ++i) {
        // Bars stack upwards and get narrower. For a count of 3 they sit at heights 32, 96 and 160
        // with widths 96, 80 and 64. The width would reach 0 at index 6, so count must stay at 6
        // or below.
        engine::RectTransform& rt = UB::CreateRect("Arrow" + std::to_string(i), holder.transform(), {0.5f, 0},
                                                   {96 - 16.0f * static_cast<float>(i), 28},
                                                   {0, kStep * (static_cast<float>(i) + 0.5f)});
        engine::Image& bar = UB::AddImage(rt, "textOnColor");
        bar.shape = engine::ImageShape::RoundedRectangle;
        bar.cornerRadius = 14;
        bar.raycastTarget = false;
    }
    // arrowParent stays empty, so the component animates the children of this holder. It is added
    // after the loop so that the bars exist whenever it first looks for them; any other child put
    // under the holder would count as an arrow.
    return holder.gameObject().AddComponent<ArrowAnim>();
}

TouchAlarmPanel& BuildTouchAlarmPanel(engine::Transform& canvas) {
    auto& panel = BuildAnimatedPanel<TouchAlarmPanel>("TouchAlarmPanel", canvas, "anim/TouchAlarmPanel");
    engine::Transform& root = panel.transform();
    // The dim takes the tap anywhere on the screen.
    engine::Image& dim = UB::AddImage(UB::CreateStretched("Dim", root), "dim");
    dim.SetOpacity(0.45f);
    engine::RectTransform& content = UB::CreateRect("Content", root, {0.5f, 0.5f}, {1000, 500}, {0, 80});
    panel.contentText = &ShadowedLabel("Text", content.transform(), {0.5f, 0.5f}, {1000, 140}, {0, 0},
                                       TouchAlarmPanel::RestartText, "title");
    // The offset is measured from the content's centre, which is itself raised by 80, so the hint
    // sits 120 below the middle of the screen and moves along with the text.
    BuildArrowAnim(content.transform(), 3, {0, -200});
    panel.gameObject().SetActive(true);
    return panel;
}

TitleLoadPanel& BuildTitleLoadPanel(engine::Transform& canvas) {
    const Style& style = Style::Get();
    auto& panel = BuildAnimatedPanel<TitleLoadPanel>("TitleLoadPanel", canvas, "anim/TitleLoadPanel");
    engine::Transform& root = panel.transform();
    // The curtain covers the whole screen, yet touches pass through it to whatever lies beneath.
    // The group must already be on the panel's object when this line runs.
    panel.GetComponent<engine::CanvasGroup>()->blocksRaycasts = false;

    // The curtain: its group takes the animated opacity, so the picture and the spinner fade together.
    engine::RectTransform& curtain = UB::CreateStretched("Curtain", root);
    curtain.gameObject().AddComponent<engine::CanvasGroup>();
    engine::Image& fill = UB::AddImage(UB::CreateStretched("Fill", curtain.transform()), "skyTop");
    fill.gradient = engine::GradientDirection::Vertical;
    fill.gradientColor = style.color("skyBottom");
    engine::RectTransform& spinner =
        UB::CreateRect("Spinner", curtain.transform(), {0.5f, 0}, {150, 150}, {0, 420});
    engine::Image& ring = UB::AddImage(spinner, "textOnColor");
    ring.shape = engine::ImageShape::Circle;
    // The outline width is what makes this circle a ring; the dot's position below depends on it.
    ring.outlineWidth = 14;
    ring.SetOpacity(0.45f);
    ring.raycastTarget = false;
    // The dot on the ring shows the turn.
    engine::RectTransform& dot = UB::CreateRect("Dot", spinner.transform(), {0.5f, 1}, {40, 40}, {0, -7});
    engine::Image& dotImage = UB::AddImage(dot, "textOnColor");
    dotImage.shape = engine::ImageShape::Circle;
    dotImage.raycastTarget = false;

    // The logo is a child of the panel, not of the curtain, so the curtain's opacity does not
    // touch it and it can be animated separately. Being created later, it is drawn over the
    // curtain.
    engine::RectTransform& logo = UB::CreateRect("Logo", root, {0.5f, 1}, {1000, 320}, {0, -520});
    engine::Text& title =
        ShadowedLabel("Title", logo.transform(), {0.5f, 0.5f}, {1000, 180}, {0, 40}, "TUMBRA", "display");
    // Has to follow ShadowedLabel, which assigns the whole shadow from the style; only the offset
    // is replaced for the large title.
    title.shadow.offset = {0, -9};
    // The two escapes are the UTF-8 bytes of a middle dot. The space after them is needed: a hex
    // escape swallows any hex digits that follow, and the "f" of "four" is one.
    ShadowedLabel("Subtitle", logo.transform(), {0.5f, 0.5f}, {1000, 70}, {0, -90},
                  "one touch \xC2\xB7 four walls", "body");
    panel.gameObject().SetActive(true);
    return panel;
}

namespace {

engine::Button& StepButton(engine::Transform& parent, const std::string& name, int step, float x) {
    // std::to_string writes a minus but no plus, so the plus is added by hand: 5 becomes "+5" and
    // -5 becomes "-5".
    const std::string label = (step > 0 ? "+" : "") + std::to_string(step);
    return BuildGameButton(name, parent, label, step > 0 ? "secondary" : "primary", {140, 140}, {x, 0});
}

// A row of the tuning panel: its name, then  -big -small [number] +small +big.
TestUI BuildTestRow(engine::Transform& body, const std::string& name, const std::string& caption, int bigStep,
                    float y) {
    // The caption fills the top 60 of the row and the controls the bottom 140, which leaves 30
    // between them. bigStep is used for the button labels alone and is not part of the returned
    // TestUI, so the amount a press really adds has to be kept equal to it elsewhere.
    engine::RectTransform& row = UB::CreateRect(name, body, {0.5f, 1}, {980, 230}, {0, y});
    Label("Caption", row.transform(), {0.5f, 1}, {960, 60}, {0, -30}, caption, "body", "ink");
    engine::RectTransform& controls =
        UB::CreateRect("Controls", row.transform(), {0.5f, 0}, {980, 140}, {0, 70});
    TestUI ui;
    // Buttons 140 wide centred at -420 and -250 leave a gap of 30, as does the step from -250 to
    // the number box 300 wide. That keeps to MinTouchTarget (135) and MinTouchGap (24), and the
    // outer edges at 490 just fill the row's 980.
    ui.bigSubButton = &StepButton(controls.transform(), "BigSub", -bigStep, -420);
    ui.smallSubButton = &StepButton(controls.transform(), "SmallSub", -1, -250);
    ui.smallAddButton = &StepButton(controls.transform(), "SmallAdd", 1, 250);
    ui.bigAddButton = &StepButton(controls.transform(), "BigAdd", bigStep, 420);

    engine::RectTransform& input = UB::CreateRect("Input", controls.transform(), {0.5f, 0.5f}, {300, 140});
    engine::Image& back = UB::AddImage(input, "panelEdge");
    back.shape = engine::ImageShape::RoundedRectangle;
    back.cornerRadius = Style::Get().radius("chip");
    auto& field = input.gameObject().AddComponent<engine::InputField>();
    // Nine digits give at most 999999999, which fits a 32-bit int; a tenth digit could overflow
    // it.
    field.characterLimit = 9;
    engine::Text& value =
        Label("Value", input.transform(), {0.5f, 0.5f}, {280, 120}, {0, 0}, "0", "heading", "ink");
    field.SetTextComponent(&value);
    ui.inputField = &field;
    return ui;
}

} // namespace

TestPanel& BuildTestPanel(engine::Transform& canvas) {
    TestPanel& panel = BuildPanel<TestPanel>("TestPanel", canvas);
    engine::Transform& root = panel.transform();
    // Created before the body so that it lies behind it.
    engine::Image& dim = UB::AddImage(UB::CreateStretched("Dim", root), "dim");
    (void)dim;
    engine::Image& body = UB::CreatePanel("Body", root, {1040, 1280});
    engine::Transform& b = body.transform();
    Label("Title", b, {0.5f, 1}, {900, 120}, {0, -90}, "TUNING", "title", "ink");
    // Rows are 250 apart and 230 high, so 20 stays free between neighbours; a further row needs a
    // taller body or the bottom buttons moved.
    panel.aiCountUI = BuildTestRow(b, "AICount", "AI count", 5, -290);
    panel.roundCountUI = BuildTestRow(b, "RoundCount", "Round count", 10, -540);
    panel.aiCountByRoundUI = BuildTestRow(b, "AiCountByRound", "AI count by round", 10, -790);
    panel.defaultButton =
        &BuildGameButton("DefaultButton", b, "DEFAULT", "accent", {420, 150}, {-235, 130}, {0.5f, 0});
    panel.closeButton =
        &BuildGameButton("CloseButton", b, "CLOSE", "primary", {420, 150}, {235, 130}, {0.5f, 0});
    panel.gameObject().SetActive(true);
    return panel;
}

// Returns null and adds nothing to the canvas when off, so the caller has to accept null as "no
// button". When on, the 150 square centred 115 from the left and top edges keeps a margin of 40.
engine::Button* BuildDebugButton(engine::Transform& canvas, bool on) {
    if (!on) return nullptr;
    engine::Button& button =
        BuildGameButton("DebugButton", canvas, "DBG", "accent", {150, 150}, {115, -115}, {0, 1});
    // The manager adds the opening action after this one.
    button.onClick.AddListener(DefaultClickSoundAction());
    return &button;
}

} // namespace Korvel::Tumbra
