/*
 * Builds a self-running sample scene from code: first a world of shapes with a runner, then a
 * canvas with sample figures and a popup. Colours, text roles, shadows and motions are looked up
 * by name in the style, so a change to the style file shows here. Once built, components keep it
 * moving: the runner circles the course, the coins turn, and the popup opens and closes. The popup
 * cannot time itself while hidden, so a director on the canvas passes it the time; the play and
 * home buttons call the same Open and Close as that timer.
 */
#include "ui/StyleShowcase.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/SkeletonPlayer.h"
#include "engine/anim/SkeletonRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraLetterbox.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"
#include "ui/Style.h"
#include "ui/UIBuilder.h"

namespace Korvel::Tumbra {

namespace {

// The showcase is made of engine pieces throughout.
using namespace engine;

// The course spans -4.8 to 4.8 about its centre. The grounds, the things on them and the runner's
// path are worked out from this and the depth below, so they move together when either changes.
constexpr float kCourseHalf = 4.8f;   // half the square course's side, world units
constexpr float kGroundDepth = 0.45f; // thickness of each ground
// The course's children are placed relative to this point, while the runner, a child of the world,
// adds it to its own position. Both have to use it, or the runner leaves the track.
const Vec2 kCourseCentre{0, -0.6f};

// Returns the renderer so the caller can add what the shape needs, such as a corner radius,
// polygon points or a gradient. The position is local to the parent, and the order decides what
// covers what within a sorting layer.
ShapeRenderer& AddShape(const std::string& name, Transform* parent, ShapeKind kind, Vec2 pos, Vec2 size,
                        Color colour, int order) {
    GameObject& go = GameObject::Create(name, parent);
    go.transform().SetLocalPosition(pos);
    auto& s = go.AddComponent<ShapeRenderer>();
    s.shape = kind;
    s.size = size;
    s.SetColor(colour);
    s.SetSortingOrder(order);
    return s;
}

// Runs round the inside of the course, turning onto each wall, and jumps now and then.
class ShowcaseRunner : public Component {
    TUMBRA_COMPONENT(ShowcaseRunner)
public:
    float speed = 3.4f;
    // Distance from the course's centre to the running face of a ground: 4.8 - 0.45 = 4.35.
    float inner = kCourseHalf - kGroundDepth;

    void Update() override {
        // The place on the wall depends on the distance run alone and the jump is added on top, so
        // the runner keeps moving forward while in the air.
        distance_ += speed * Time::deltaTime();
        // A lap is four sides of 8.7, or 34.8. A distance of 10 gives k = 1 and 1.3 along it: the
        // right wall, at x 4.35 and y -0.6 - 4.35 + 1.3 = -3.65.
        float side = 2 * inner;
        float d = std::fmod(distance_, 4 * side);
        int k = static_cast<int>(d / side);
        float along = d - static_cast<float>(k) * side;
        Vec2 c = kCourseCentre;
        Vec2 pos;
        // The sides go anticlockwise: the floor to the right, the right wall up, the ceiling to
        // the left and, as the default, the left wall down.
        switch (k) {
        case 0:
            pos = {c.x - inner + along, c.y - inner};
            break;
        case 1:
            pos = {c.x + inner, c.y - inner + along};
            break;
        case 2:
            pos = {c.x + inner - along, c.y + inner};
            break;
        default:
            pos = {c.x - inner, c.y + inner - along};
            break;
        }
        // A quarter turn for each side keeps the runner upright on its wall: 0 on the floor, 90 on
        // the right wall, 180 on the ceiling, 270 on the left wall.
        float angle = 90.0f * static_cast<float>(k);
        // A jump is a parabola along the wall's up direction.
        jumpClock_ += Time::deltaTime();
        float hop = 0;
        // The clock counts 1.6 seconds of running, then 0.62 seconds of jump, during which t goes
        // from 0 to 1. It returns to 0 at landing, so a jump starts about every 2.22 seconds.
        if (jumpClock_ > kJumpEvery) {
            float t = (jumpClock_ - kJumpEvery) / kJumpTime;
            if (t >= 1) {
                jumpClock_ = 0;
                Play("JumpEnd", false);
                // Leaves the landing clip up for 0.2 seconds before the run clip returns; inAir_
                // stays set until then.
                landing_ = 0.2f;
            } else {
                // Only the first frame of a jump starts this clip. Without inAir_ it would take
                // turns with JumpIdle on every later frame, as Play would see a new name each
                // time.
                if (!inAir_) Play("JumpStart", false);
                inAir_ = true;
                if (t > 0.15f) Play("JumpIdle", true);
                // At t = 0.5 this is 4 * 1.5 * 0.25 = 1.5, the full height. At t = 0 and t = 1 it
                // is 0, so the runner leaves and meets the wall without a step.
                hop = 4 * kJumpHeight * t * (1 - t);
            }
        }
        if (landing_ > 0) {
            landing_ -= Time::deltaTime();
            if (landing_ <= 0) {
                inAir_ = false;
                Play("RunIdle", true);
            }
        }
        float rad = angle * Mathf::Deg2Rad;
        // The up direction turned by the wall's angle, which points towards the centre: (0, 1) on
        // the floor, (-1, 0) on the right wall.
        Vec2 up{-std::sin(rad), std::cos(rad)};
        transform().SetLocalPosition(pos + up * hop);
        transform().SetLocalEulerAngles({0, 0, angle});
    }

private:
    void Play(const char* clip, bool loop) {
        // This compares the text, as current_ is a std::string. Update asks for the same clip
        // frame after frame, and this lets it run on instead of starting over.
        if (clip == current_) return;
        current_ = clip;
        if (auto* s = GetComponent<SkeletonPlayer>()) s->Play(clip, loop);
    }
    static constexpr float kJumpEvery = 1.6f;
    static constexpr float kJumpTime = 0.62f;
    static constexpr float kJumpHeight = 1.5f;
    float distance_ = 1.2f;
    float jumpClock_ = 0;
    float landing_ = 0;
    bool inAir_ = false;
    std::string current_;
};

// Spins the coins like flipping discs.
class CoinSpin : public Component {
    TUMBRA_COMPONENT(CoinSpin)
public:
    float phase = 0;
    void Update() override {
        // The width swings between 0.35 and 1, so a coin seen edge-on never vanishes. With the
        // sign dropped, both halves of the cosine show a face, and one comes round about every
        // 1.05 seconds.
        float s = std::cos(static_cast<float>(Time::time()) * 3.0f + phase);
        transform().SetLocalScale({0.35f + 0.65f * std::fabs(s), 1, 1});
    }
};

// Opens and closes the popup on a timer (and on the play button), with the style's motion.
class PopupDemo : public Component {
    TUMBRA_COMPONENT(PopupDemo)
public:
    Ref<Image> dim;
    Ref<CanvasGroup> body;

    // Does nothing while open or when a part is gone, so the timer and the play button may both
    // call it. A call that goes through restarts the clock, so a popup opened by hand also gets
    // its full 3.6 seconds.
    void Open() {
        if (open_ || !dim || !body) return;
        open_ = true;
        clock_ = 0;
        Motion m = Style::Get().motion("popupOpen");
        gameObject().SetActive(true);
        gameObject().transform().SetAsLastSibling();
        // Tweens left over from a closing are stopped first; otherwise old and new ones would both
        // write the same opacity and scale.
        Tweens::Kill(dim.Get());
        DOFade(*dim, Style::Get().color("dim").a, Style::Get().motion("fade").duration).SetUpdate(true);
        Tweens::Kill(&body->transform());
        Tweens::Kill(body.Get());
        Sequence seq;
        // The dimming gets a head start of 0.2 seconds, then the body grows and fades in at the
        // same time.
        seq.AppendInterval(0.2f);
        seq.Append(DOScale(body->transform(), 1.0f, m.duration).SetEase(m.ease));
        seq.Join(DOFade(*body, 1.0f, m.duration));
        seq.SetUpdate(true);
    }
    void Close() {
        if (!open_ || !dim || !body) return;
        open_ = false;
        clock_ = 0;
        Motion m = Style::Get().motion("popupClose");
        Sequence seq;
        seq.Append(DOFade(*dim, 0.0f, m.duration));
        seq.Join(DOScale(body->transform(), 0.0f, m.duration).SetEase(m.ease));
        seq.Join(DOFade(*body, 0.0f, m.duration));
        // The popup may be destroyed before the tween ends. The captured life token is tested
        // first, so the raw pointer is used only while this component is alive.
        GameObject* self = &gameObject();
        seq.OnComplete([self, life = Life()] {
            if (life->alive) self->SetActive(false);
        });
        seq.SetUpdate(true);
    }
    // Closed for 2 seconds, then open for 3.6, each counted from the call that began it. Open sets
    // the clock to 0, so the second test cannot close the popup in the tick that opened it.
    void Tick(float dt) {
        clock_ += dt;
        if (!open_ && clock_ > 2.0f) Open();
        if (open_ && clock_ > 3.6f) Close();
    }

private:
    bool open_ = false;
    float clock_ = 0;
};

// Drives the popup demo from an always-active object (the popup itself starts hidden).
class ShowcaseDirector : public Component {
    TUMBRA_COMPONENT(ShowcaseDirector)
public:
    Ref<PopupDemo> popup;
    void Update() override {
        // Unscaled time keeps the popup's cycle at its own pace even when game time is slowed or
        // stopped.
        if (popup) popup->Tick(Time::unscaledDeltaTime());
    }
    void RemapReferences(const CloneMap& m) override { m.Apply(popup); }
};

void BuildWorld() {
    const Style& st = Style::Get();
    GameObject& camGo = GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    auto& cam = camGo.AddComponent<Camera>();
    cam.SetOrthographicSize(9.6f);
    cam.SetBackgroundColor(st.color("skyBottom"));
    auto& box = camGo.AddComponent<CameraLetterbox>();
    box.aspect = 9.0f / 16.0f;
    box.barColor = st.color("letterbox");
    box.bars().SetActive(false);

    GameObject& world = GameObject::Create("World");
    // Sky: one gradient and a few soft discs for depth.
    auto& sky =
        AddShape("Sky", &world.transform(), ShapeKind::Rectangle, {0, 0}, {11, 19.4f}, st.color("skyTop"), 0);
    sky.SetGradient(GradientDirection::Vertical, st.color("skyTop"), st.color("skyBottom"));
    // The sky and its discs share a layer below the course, so their orders 0 and 1 do not mix
    // with the same numbers used there.
    sky.SetSortingLayer(-10);
    // Each entry holds the disc's centre in x and y and its width in z.
    const Vec3 discs[] = {{-3.6f, 7.2f, 2.4f}, {4.2f, 5.6f, 1.6f}, {-4.4f, -7.6f, 2.8f}, {3.8f, -8.4f, 1.9f}};
    for (const Vec3& d : discs) {
        auto& s = AddShape("Cloud", &world.transform(), ShapeKind::Circle, {d.x, d.y}, {d.z, d.z},
                           Color{1, 1, 1, 0.10f}, 1);
        s.SetSortingLayer(-10);
    }

    GameObject& course = GameObject::Create("Course", &world.transform());
    course.transform().SetLocalPosition(kCourseCentre);
    Transform* ct = &course.transform();
    float side = 2 * kCourseHalf;
    auto& shadow = AddShape("CourseShadow", ct, ShapeKind::RoundedRectangle, {0.12f, -0.22f}, {side, side},
                            st.color("shadow").WithAlpha(0.28f), 0);
    shadow.cornerRadius = 0.5f;
    auto& fill = AddShape("CourseFill", ct, ShapeKind::RoundedRectangle, {0, 0}, {side, side},
                          st.color("courseFill"), 1);
    fill.cornerRadius = 0.5f;
    // Four grounds, one a side, with a lighter top face.
    struct G {
        Vec2 pos, size;
    };
    // Half a depth in from the edge: 4.8 - 0.225 = 4.575. Each ground then reaches from 4.35,
    // where the runner's path lies, out to 4.8.
    float h = kCourseHalf - kGroundDepth * 0.5f;
    const G grounds[4] = {{{0, -h}, {side, kGroundDepth}},
                          {{h, 0}, {kGroundDepth, side}},
                          {{0, h}, {side, kGroundDepth}},
                          {{-h, 0}, {kGroundDepth, side}}};
    for (int i = 0; i < 4; ++i) {
        auto& g = AddShape("Ground" + std::to_string(i), ct, ShapeKind::RoundedRectangle, grounds[i].pos,
                           grounds[i].size, st.color("ground"), 2);
        g.cornerRadius = 0.14f;
        // The running face (towards the centre) is the lighter one.
        bool lightFirst = i == 0 || i == 1;
        // The first colour lies at the top or the left. The floor's running face looks up and the
        // right wall's looks left, so they start light; the ceiling and the left wall end light.
        // Odd numbers are the side walls, shaded across instead of down.
        g.SetGradient(i % 2 ? GradientDirection::Horizontal : GradientDirection::Vertical,
                      lightFirst ? st.color("groundTop") : st.color("ground"),
                      lightFirst ? st.color("ground") : st.color("groundTop"));
    }
    // Reaches 0.05 beyond the fill on each side, so its corner radius is larger by the same 0.05
    // and the corners stay parallel.
    auto& edge = AddShape("CourseEdge", ct, ShapeKind::RoundedRectangle, {0, 0}, {side + 0.1f, side + 0.1f},
                          st.color("courseEdge").WithAlpha(0.85f), 3);
    edge.cornerRadius = 0.55f;
    edge.outlineWidth = 0.08f;

    float top = -kCourseHalf + kGroundDepth; // the bottom ground's running surface
    // Thorns on the floor.
    for (int i = 0; i < 3; ++i) {
        // Each base is 0.42 wide and so is each step, so the thorns touch without overlapping.
        // Their points start at y 0, which sets the base on the running surface.
        auto& t = AddShape("Thorn", ct, ShapeKind::Polygon, {1.2f + 0.42f * static_cast<float>(i), top},
                           {1, 1}, st.color("thorn"), 4);
        t.points = {{-0.21f, 0}, {0.21f, 0}, {0, 0.5f}};
    }
    // A jump pad on the right wall, a walkway on the left.
    auto& pad = AddShape("JumpPad", ct, ShapeKind::RoundedRectangle,
                         {kCourseHalf - kGroundDepth - 0.1f, 1.6f}, {0.2f, 1.1f}, st.color("jumpPad"), 4);
    // The pad is 0.2 wide and centred 0.1 in from the wall's running face, so its back lies on
    // that face.
    pad.cornerRadius = 0.08f;
    // Tiles 0.32 high at steps of 0.5 leave gaps of 0.18. They lie on the middle line of the left
    // ground, at x -4.575, and at 0.3 wide stay inside it.
    for (int i = 0; i < 4; ++i) {
        auto& w = AddShape("Walkway", ct, ShapeKind::RoundedRectangle,
                           {-kCourseHalf + kGroundDepth * 0.5f, -1.8f + 0.5f * static_cast<float>(i)},
                           {0.3f, 0.32f}, st.color("walkway"), 4);
        w.cornerRadius = 0.06f;
    }
    // Coins under the ceiling.
    for (int i = 0; i < 5; ++i) {
        GameObject& coin = GameObject::Create("Coin", ct);
        coin.transform().SetLocalPosition(
            {-2.0f + 0.9f * static_cast<float>(i), kCourseHalf - kGroundDepth - 1.3f});
        // Steps of 0.6 radians keep the coins from turning in unison, so the row ripples.
        coin.AddComponent<CoinSpin>().phase = 0.6f * static_cast<float>(i);
        auto& sprite = coin.AddComponent<SpriteRenderer>();
        sprite.SetSprite("coin");
        // The size goes on the sprite because CoinSpin overwrites the object's scale every frame.
        sprite.size = {0.55f, 0.55f};
        sprite.SetSortingOrder(5);
    }

    // The runner: the animation module's skeleton playing its clips.
    GameObject& runner = GameObject::Create("Runner", &world.transform());
    // This scale lasts, as ShowcaseRunner writes only the position and the rotation.
    runner.transform().SetLocalScale({1.5f, 1.5f, 1});
    SkeletonPlayer& skel = SkeletonPlayer::AddTo(runner, "anim/runner_skeleton");
    // ShowcaseRunner first asks for a clip at its first jump, so the run has to be started here.
    skel.Play("RunIdle", true);
    if (auto* r = runner.GetComponent<SkeletonRenderer>()) r->SetSortingOrder(10);
    runner.AddComponent<ShowcaseRunner>();
}

void BuildInterface() {
    const Style& st = Style::Get();
    Canvas& canvas = UIBuilder::CreateCanvas("Canvas");
    Transform& root = canvas.transform();

    RectTransform& title = UIBuilder::CreateRect("Title", root, {0.5f, 1}, {1000, 170}, {0, -170});
    Text& tt = UIBuilder::AddText(title, "TUMBRA", "display", "textOnColor");
    tt.shadow = st.shadow("text");
    // The style hands out a copy, so this offset is the title's own and other texts keep the
    // style's.
    tt.shadow.offset = {0, -9};
    RectTransform& sub = UIBuilder::CreateRect("Subtitle", root, {0.5f, 1}, {1000, 60}, {0, -285});
    // The two escaped bytes are a middle dot in UTF-8. Keep a space after them: a hex escape takes
    // in any hex digit that follows, such as the f of "four".
    Text& stt = UIBuilder::AddText(sub, "one touch  \xC2\xB7  four walls", "caption", "textOnColor");
    stt.SetOpacity(0.9f);

    // Score and best chips.
    auto chip = [&](const char* name, Vec2 anchor, Vec2 pos, const char* icon, const std::string& label) {
        RectTransform& rt = UIBuilder::CreateRect(name, root, anchor, {300, 96}, pos);
        Image& bg = UIBuilder::AddImage(rt, "panel");
        bg.shape = ImageShape::RoundedRectangle;
        // Half the height of 96, which rounds both ends into semicircles.
        bg.cornerRadius = 48;
        bg.shadow = st.shadow("button");
        RectTransform& ic =
            UIBuilder::CreateRect(std::string(name) + "Icon", rt.transform(), {0, 0.5f}, {70, 70}, {56, 0});
        UIBuilder::AddImage(ic, "textOnColor").SetSprite(icon);
        RectTransform& lt =
            UIBuilder::CreateRect(std::string(name) + "Text", rt.transform(), {0, 0.5f}, {190, 90}, {190, 0});
        Text& t = UIBuilder::AddText(lt, label, "heading");
        t.fontSize = 56;
        t.alignment = TextAnchor::MiddleLeft;
    };
    // Sample figures, mirrored in the two top corners. The popup repeats 128 and 342 as texts of
    // its own, so change them in both places.
    chip("ScoreChip", {0, 1}, {200, -410}, "coin", "128");
    chip("BestChip", {1, 1}, {-200, -410}, "star", "342");

    // Item gauge, play and settings buttons along the bottom.
    RectTransform& gauge = UIBuilder::CreateRect("ItemGauge", root, {0, 0}, {150, 150}, {150, 215});
    Image& gback = UIBuilder::AddImage(gauge, "panel");
    gback.shape = ImageShape::Circle;
    gback.shadow = st.shadow("button");
    RectTransform& gfill = UIBuilder::CreateRect("Fill", gauge.transform(), {0.5f, 0.5f}, {124, 124});
    Image& gf = UIBuilder::AddImage(gfill, "secondary");
    gf.shape = ImageShape::Circle;
    gf.type = ImageType::Filled;
    gf.fillMethod = FillMethod::Radial360;
    // Two thirds of a turn, about 238 degrees.
    gf.fillAmount = 0.66f;
    // This disc of 84 covers the middle of the filled disc of 124, leaving a ring 20 wide to show
    // the amount.
    RectTransform& gicon = UIBuilder::CreateRect("Icon", gauge.transform(), {0.5f, 0.5f}, {84, 84});
    Image& gi = UIBuilder::AddImage(gicon, "panel");
    gi.shape = ImageShape::Circle;
    RectTransform& gs = UIBuilder::CreateRect("Star", gicon.transform(), {0.5f, 0.5f}, {60, 60});
    UIBuilder::AddImage(gs, "textOnColor").SetSprite("star");

    // CreateButton takes size, position and then anchor, while CreateRect takes the anchor before
    // the size.
    Button& play =
        UIBuilder::CreateButton("PlayButton", root, "PLAY", "primary", {500, 160}, {0, 215}, {0.5f, 0});
    Button& settings =
        UIBuilder::CreateButton("SettingsButton", root, "", "secondary", {150, 150}, {-150, 215}, {1, 0});
    // Half of 150, which turns the square button into a circle.
    if (auto* img = settings.GetComponent<Image>()) img->cornerRadius = 75;
    RectTransform& gear = UIBuilder::CreateRect("Gear", settings.transform(), {0.5f, 0.5f}, {96, 96});
    UIBuilder::AddImage(gear, "textOnColor").SetSprite("gear");

    // The popup: a dimmed background and a body that grows in.
    RectTransform& popupRt = UIBuilder::CreateStretched("ResultPopup", root);
    RectTransform& dimRt = UIBuilder::CreateStretched("Dim", popupRt.transform());
    Image& dim = UIBuilder::AddImage(dimRt, "dim");
    // Invisible until Open fades it to the alpha of the style's dim colour, so the strength of the
    // dimming is set in the style.
    dim.SetOpacity(0);
    RectTransform& bodyRt =
        UIBuilder::CreateRect("Body", popupRt.transform(), {0.5f, 0.5f}, {880, 980}, {0, 40});
    auto& group = bodyRt.gameObject().AddComponent<CanvasGroup>();
    // Zero opacity and zero scale are also where Close leaves the body, so the first opening plays
    // like the later ones. One group on the body lets its whole contents fade together.
    group.alpha = 0;
    bodyRt.transform().SetLocalScale({0, 0, 1});
    Image& panel = UIBuilder::CreatePanel("Panel", bodyRt.transform(), {880, 980});
    (void)panel;
    RectTransform& ribbon =
        UIBuilder::CreateRect("Ribbon", bodyRt.transform(), {0.5f, 1}, {620, 140}, {0, 0});
    Image& rb = UIBuilder::AddImage(ribbon, "primary");
    rb.shape = ImageShape::RoundedRectangle;
    rb.cornerRadius = 70;
    rb.gradient = GradientDirection::Vertical;
    rb.gradientColor = st.color("primaryDark");
    rb.shadow = st.shadow("button");
    RectTransform& rt = UIBuilder::CreateStretched("RibbonText", ribbon.transform());
    Text& rtt = UIBuilder::AddText(rt, "RESULT", "title", "textOnColor");
    rtt.fontSize = 80;
    rtt.shadow = st.shadow("text");

    RectTransform& sl =
        UIBuilder::CreateRect("ScoreLabel", bodyRt.transform(), {0.5f, 1}, {700, 60}, {0, -150});
    UIBuilder::AddText(sl, "SCORE", "caption", "inkSoft");
    RectTransform& sv = UIBuilder::CreateRect("Score", bodyRt.transform(), {0.5f, 1}, {700, 150}, {0, -245});
    UIBuilder::AddText(sv, "128", "display", "ink");
    RectTransform& bs = UIBuilder::CreateRect("Best", bodyRt.transform(), {0.5f, 1}, {700, 70}, {0, -350});
    UIBuilder::AddText(bs, "BEST  342", "body", "inkSoft");

    RectTransform& bar =
        UIBuilder::CreateRect("RankBar", bodyRt.transform(), {0.5f, 1}, {640, 56}, {0, -470});
    Image& bb = UIBuilder::AddImage(bar, "gaugeBack");
    bb.shape = ImageShape::RoundedRectangle;
    bb.cornerRadius = 28;
    RectTransform& barFill = UIBuilder::CreateStretched("Fill", bar.transform());
    Image& bf = UIBuilder::AddImage(barFill, "gaugeFill");
    bf.shape = ImageShape::RoundedRectangle;
    bf.cornerRadius = 28;
    bf.type = ImageType::Filled;
    bf.fillAmount = 0.72f;
    bf.gradient = GradientDirection::Horizontal;
    // Replaces the colour given when the image was added: the gradient runs from secondary to
    // accent.
    bf.SetColor(st.color("secondary"));
    bf.gradientColor = st.color("accent");
    RectTransform& rank = UIBuilder::CreateRect("Rank", bodyRt.transform(), {0.5f, 1}, {700, 80}, {0, -560});
    UIBuilder::AddText(rank, "2nd today", "heading", "ink");

    Button& cont = UIBuilder::CreateButton("ContinueButton", bodyRt.transform(), "CONTINUE  x3", "accent",
                                           {640, 140}, {0, 230}, {0.5f, 0});
    (void)cont;
    Button& home = UIBuilder::CreateButton("HomeButton", bodyRt.transform(), "HOME", "secondary", {640, 130},
                                           {0, 80}, {0.5f, 0});

    auto& demo = popupRt.gameObject().AddComponent<PopupDemo>();
    // Open and Close return at once while either of these is empty, so both are set before the
    // buttons and the director are connected.
    demo.dim = Ref<Image>(&dim);
    demo.body = Ref<CanvasGroup>(&group);
    Ref<PopupDemo> demoRef(&demo);
    // The handlers hold a reference and test it at the click, so a button that outlives the popup
    // does nothing.
    play.onClick.AddListener([demoRef] {
        if (demoRef) demoRef->Open();
    });
    home.onClick.AddListener([demoRef] {
        if (demoRef) demoRef->Close();
    });
    canvas.gameObject().AddComponent<ShowcaseDirector>().popup = demoRef;
    // Hidden last, once it is fully wired; the director's timer brings it up about 2 seconds
    // later.
    popupRt.gameObject().SetActive(false);
}

} // namespace

void BuildStyleShowcase() {
    BuildWorld();
    BuildInterface();
}

} // namespace Korvel::Tumbra
