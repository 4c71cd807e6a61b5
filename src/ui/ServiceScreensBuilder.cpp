/*
 * Creates interface trees in code and hands their pieces to the components that run them. The
 * builders share one pattern: make the objects, add the component, store the buttons, labels and
 * pictures in its public fields, and return a reference to it. The settings popup and the store
 * prompt go under the caller's holder, while the advertisement and consent screens get canvases of
 * their own. No click action is attached here; that is left to the components.
 */
#include "ui/ServiceScreensBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "look/Style.h"
#include "ui/GameButton.h"
#include "ui/KeyPopup.h"
#include "ui/PopupBuilder.h"
#include "ui/RunPopupBuilder.h"
#include "ui/UIBuilder.h"

namespace Korvel::Tumbra {

namespace UB = UIBuilder;

namespace {

// The advertisement and consent screens sit above every popup.
constexpr int kConsentCanvasOrder = 90;
constexpr int kAdsCanvasOrder = 100;

// The anchor is a point of the parent, {0, 1} being its top left corner, and the position is the
// offset of the label's centre from it. The banner below shows the sums: 170 high and centred 85
// below the top edge, it covers 0 to 170.
engine::Text& Label(const std::string& name, engine::Transform& parent, engine::Vec2 anchor,
                    engine::Vec2 size, engine::Vec2 position, const std::string& text,
                    const std::string& role, const std::string& colour) {
    engine::Text& label =
        UB::AddText(UB::CreateRect(name, parent, anchor, size, position), text, role, colour);
    // Keeps the text out of hit tests, so a tap on it reaches the button or picture behind.
    label.raycastTarget = false;
    return label;
}

// A settings row: its caption on the left, a pill switch on the right; the off picture covers the
// switch while the setting is off.
engine::Button& SwitchRow(engine::Transform& window, const std::string& name, const std::string& caption,
                          float y, engine::Ref<engine::GameObject>& offImage) {
    Label(name + "Caption", window, {0, 1}, {420, 90}, {270, y}, caption, "heading", "ink").alignment =
        engine::TextAnchor::MiddleLeft;
    engine::Button& button =
        BuildGameButton(name + "Button", window, "ON", "secondary", {300, 140}, {-230, y}, {1, 1});
    engine::RectTransform& off = UB::CreateStretched("Off", button.transform());
    engine::Image& offFace = UB::AddImage(off, "inkSoft");
    offFace.shape = engine::ImageShape::RoundedRectangle;
    offFace.cornerRadius = Style::Get().radius("button");
    // Taps pass through the cover to the button's own face, so the switch can be pressed in both
    // states.
    offFace.raycastTarget = false;
    UB::AddText(UB::CreateStretched("Label", off.transform()), "OFF", "button", "textOnColor").raycastTarget =
        false;
    // Writes straight into the popup's field. The cover is still active at this point, so a new
    // switch reads OFF until the popup hides it.
    offImage = &off.gameObject();
    return button;
}

engine::Canvas& ScreenCanvas(const std::string& name, int order) {
    return UB::CreateCanvas(name, order);
}

} // namespace

// Builds its frame by hand, without AddPopup: a root filling the holder, a dim behind and the
// window in front. The name goes to the root object and is all that tells the two variants apart
// here.
SettingPopUp& AddSettingPopup(engine::Transform& holder, const std::string& name, ToastMessage* toast) {
    engine::RectTransform& root = UB::CreateStretched(name, holder);
    root.gameObject().AddComponent<engine::CanvasGroup>().alpha = 0;
    engine::RectTransform& dim = UB::CreateStretched("Dim", root.transform());
    engine::Image& dimImage = UB::AddImage(dim, "dim");
    auto& back = dim.gameObject().AddComponent<engine::Button>();
    // The dim is as large as the popup, so a press beside the window reaches the popup as
    // backImageButton.
    back.SetTargetGraphic(&dimImage);

    // The height has to hold the fixed rows below. The id chip ends at 855 + 60 = 915 from the top
    // and the privacy button starts at 1190 - 110 - 75 = 1005, which leaves 90 between them.
    const engine::Vec2 size{900, 1190};
    engine::Image& window = UB::CreatePanel("Window", root.transform(), size, {0, 0});
    engine::Transform& w = window.transform();
    UB::CreateRibbon(w, "SETTINGS");

    auto& popup = root.gameObject().AddComponent<SettingPopUp>();
    popup.backImageButton = &back;
    popup.closeButton = &BuildGameButton("CloseButton", w, "X", "primary", {140, 140}, {-40, 40}, {1, 1});
    popup.bgmButton = &SwitchRow(w, "Music", "Music", -230, popup.bgmOffImage);
    popup.sfxButton = &SwitchRow(w, "Sound", "Sound", -400, popup.sfxOffImage);
    popup.hapticButton = &SwitchRow(w, "Vibration", "Vibration", -570, popup.hapticOffImage);

    Label("UserIdCaption", w, {0, 1}, {500, 60}, {310, -715}, "User ID", "body", "inkSoft").alignment =
        engine::TextAnchor::MiddleLeft;
    // The copy button sits on the caption's row so the id has the chip's whole width: an id of 28
    // letters fits on one line, and an id broken across lines is hard to read back.
    popup.copyButton = &BuildGameButton("CopyButton", w, "COPY", "primary", {230, 140}, {-170, -715}, {1, 1});
    engine::RectTransform& idChip = UB::CreateRect("UserIdChip", w, {0.5f, 1}, {800, 120}, {0, -855});
    engine::Image& chip = UB::AddImage(idChip, "panelEdge");
    chip.shape = engine::ImageShape::RoundedRectangle;
    chip.cornerRadius = Style::Get().radius("chip");
    chip.raycastTarget = false;
    engine::Text& uid =
        Label("UserId", idChip.transform(), {0.5f, 0.5f}, {760, 100}, {0, 0}, "", "caption", "ink");
    popup.uidText = &uid;
    // Both variants carry it: the title opens the plain one, and the consent form promises that the
    // choice can be changed in the settings. It shows only while the consent service offers the form.
    popup.privacyOptionButton =
        &BuildGameButton("PrivacyButton", w, "PRIVACY OPTIONS", "secondary", {700, 150}, {0, 110}, {0.5f, 0});
    popup.toastMessage = toast;
    // Looked up at each call instead of stored, so a sign-in after the popup was built is seen.
    // With nobody signed in the result is an empty string.
    popup.userId = [] { return SignedInUserId().value_or(""); };
    root.gameObject().AddComponent<engine::Animator>("anim/SettingPopup");
    return popup;
}

// Uses the shared popup frame and fills its body. The address is copied into the popup, so the
// caller's string need not outlive the call.
StorePopup& AddStorePopup(engine::Transform& holder, const std::string& storeURL) {
    PopupLook look;
    look.bodySize = {900, 760};
    look.closeButton = false;
    look.backgroundCloses = false; // the old version cannot be played: the prompt stays
    PopupFrame frame;
    // AddPopup fills in the frame, so frame.body can be read after this call and not before.
    StorePopup& popup = AddPopup<StorePopup>(holder, Key::Popup::StoreUpdate, look, &frame);
    engine::Transform& body = frame.body->transform();
    UB::CreateRibbon(body, "UPDATE");
    Label("Message", body, {0.5f, 1}, {760, 260}, {0, -300},
          "A new version of Tumbra is out. Update to keep playing.", "heading", "ink")
        .wrap = true;
    popup.confirmButton =
        &BuildGameButton("ConfirmButton", body, "UPDATE", "primary", {600, 170}, {0, 110}, {0.5f, 0});
    popup.storeURL = storeURL;
    return popup;
}

// The component sits on the canvas object, while the banner and the card are separate children.
// Hiding either leaves the component active and the other child untouched.
HouseAdsScreen& BuildHouseAdsScreen() {
    const Style& style = Style::Get();
    engine::Canvas& canvas = ScreenCanvas("AdsCanvas", kAdsCanvasOrder);
    engine::Transform& c = canvas.transform();
    auto& screen = canvas.gameObject().AddComponent<HouseAdsScreen>();

    // The banner strip along the top edge; it never hides the score in the middle.
    engine::RectTransform& strip = UB::CreateRect("Banner", c, {0.5f, 1}, {1080, 170}, {0, -85});
    engine::Image& stripImage = UB::AddImage(strip, "ink");
    screen.bannerButton = &strip.gameObject().AddComponent<engine::Button>();
    screen.bannerButton->SetTargetGraphic(&stripImage);
    screen.bannerText =
        &Label("Text", strip.transform(), {0.5f, 0.5f}, {900, 80}, {0, 0}, "", "heading", "textOnColor");
    Label("AdMark", strip.transform(), {0, 1}, {80, 44}, {60, -34}, "Ad", "caption", "textOnColor");
    screen.bannerStrip = &strip.gameObject();
    strip.gameObject().SetActive(false);

    // The full-screen card.
    engine::RectTransform& card = UB::CreateStretched("Card", c);
    engine::Image& cover = UB::AddImage(card, "skyTop");
    cover.gradient = engine::GradientDirection::Vertical;
    cover.gradientColor = style.color("skyBottom");
    // The background that fills the screen is itself the button, so a tap beside the offer counts
    // as a press on the card.
    screen.cardButton = &card.gameObject().AddComponent<engine::Button>();
    screen.cardButton->SetTargetGraphic(&cover);
    engine::Transform& k = card.transform();
    Label("AdMark", k, {0, 1}, {300, 60}, {190, -120}, "Advertisement", "caption", "textOnColor");
    engine::RectTransform& badge = UB::CreateRect("TestBadge", k, {0.5f, 1}, {300, 70}, {0, -120});
    engine::Image& badgeImage = UB::AddImage(badge, "ink");
    badgeImage.shape = engine::ImageShape::RoundedRectangle;
    // Half the height of 70, which rounds the ends into a pill.
    badgeImage.cornerRadius = 35;
    badgeImage.raycastTarget = false;
    Label("Text", badge.transform(), {0.5f, 0.5f}, {280, 60}, {0, 0}, "TEST AD", "caption", "textOnColor");
    screen.testBadge = &badge.gameObject();

    engine::Image& panel = UB::CreatePanel("Offer", k, {900, 900}, {0, 80});
    engine::Transform& p = panel.transform();
    screen.headlineText = &Label("Headline", p, {0.5f, 1}, {820, 160}, {0, -170}, "", "title", "ink");
    engine::Text& body = Label("Body", p, {0.5f, 1}, {760, 300}, {0, -420}, "", "heading", "ink");
    body.wrap = true;
    screen.bodyText = &body;
    screen.rewardText = &Label("Reward", p, {0.5f, 0}, {820, 60}, {0, 110}, "", "body", "inkSoft");

    // The countdown and, once it ran out, the close button, top right where players look for it.
    engine::RectTransform& count = UB::CreateRect("Countdown", k, {1, 1}, {150, 150}, {-120, -150});
    engine::Image& countImage = UB::AddImage(count, "ink");
    countImage.shape = engine::ImageShape::Circle;
    countImage.raycastTarget = false;
    // The screen gets this text but not the circle around it. The close button made next has the
    // same place, size and shape and is drawn later, so it covers the circle.
    engine::Text& countText =
        UB::AddText(UB::CreateStretched("Text", count.transform()), "5", "heading", "textOnColor");
    countText.raycastTarget = false;
    screen.countdownText = &countText;
    screen.closeButton = &BuildGameButton("CloseButton", k, "X", "primary", {150, 150}, {-120, -150}, {1, 1});
    // The cast gives null when the button has no target graphic or one that is not an image; the
    // button then keeps its usual shape.
    if (auto* image = dynamic_cast<engine::Image*>(screen.closeButton->targetGraphic()))
        image->shape = engine::ImageShape::Circle;
    screen.card = &card.gameObject();
    card.gameObject().SetActive(false);
    return screen;
}

// As with the advertisements, the component sits on the canvas and the form is a child, so the
// component stays active while the form is hidden.
ConsentFormScreen& BuildConsentFormScreen() {
    engine::Canvas& canvas = ScreenCanvas("ConsentCanvas", kConsentCanvasOrder);
    auto& screen = canvas.gameObject().AddComponent<ConsentFormScreen>();
    engine::RectTransform& form = UB::CreateStretched("Form", canvas.transform());
    UB::AddImage(form, "dim"); // takes every tap: the question must be answered
    engine::Image& window = UB::CreatePanel("Window", form.transform(), {940, 1400}, {0, 0});
    engine::Transform& w = window.transform();
    screen.titleText = &Label("Title", w, {0.5f, 1}, {840, 130}, {0, -120}, "", "title", "ink");
    engine::Text& body = Label("Body", w, {0.5f, 1}, {820, 700}, {0, -560}, "", "body", "ink");
    body.wrap = true;
    body.alignment = engine::TextAnchor::UpperLeft;
    screen.bodyText = &body;
    screen.currentText = &Label("Current", w, {0.5f, 0}, {820, 60}, {0, 480}, "", "body", "inkSoft");
    screen.acceptButton =
        &BuildGameButton("AllowButton", w, "ALLOW", "secondary", {700, 160}, {0, 320}, {0.5f, 0});
    screen.declineButton =
        &BuildGameButton("DeclineButton", w, "DON'T ALLOW", "primary", {700, 160}, {0, 120}, {0.5f, 0});
    screen.form = &form.gameObject();
    form.gameObject().SetActive(false);
    return screen;
}

} // namespace Korvel::Tumbra
