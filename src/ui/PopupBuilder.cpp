/*
 * Assembles popup object trees and wires their parts into the components that drive them. For a
 * dialog, BuildPopupFrame creates the dim, the body and the optional title and buttons, and
 * returns plain pointers to them; AttachFrame then hands the popup the parts it works with. The
 * loading cover and the toast skip the frame and set their own components directly.
 * BuildPopupController runs the caller's popup builder before it adds the controller.
 */
#include "ui/PopupBuilder.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "look/Style.h"
#include "ui/GameButton.h"
#include "ui/KeyPopup.h"
#include "ui/UIBuilder.h"

namespace Korvel::Tumbra {

namespace UB = UIBuilder;

namespace {
// A touch target of its own, like every button.
constexpr float kCloseSize = 140;
} // namespace

PopupController& BuildPopupController(const std::string& name, engine::Transform& parent, bool isGlobal,
                                      const std::function<void(engine::Transform& holder)>& addPopups) {
    engine::RectTransform& rt = UB::CreateStretched(name, parent);
    engine::GameObject& go = rt.gameObject();
    // The holder stays inactive until the popups exist and isGlobal is set, so the controller does
    // not wake up half configured. An empty addPopups is skipped, which gives a controller without
    // popups.
    go.SetActive(false);
    if (addPopups) addPopups(go.transform());
    auto& controller = go.AddComponent<PopupController>();
    controller.isGlobal = isGlobal;
    go.SetActive(true);
    return controller;
}

PopupFrame BuildPopupFrame(engine::Transform& holder, const std::string& name, const PopupLook& look) {
    const Style& style = Style::Get();
    PopupFrame frame;
    engine::RectTransform& root = UB::CreateStretched(name, holder);
    frame.root = &root.gameObject();

    // The dim starts clear; opening fades it to the popup's dimming opacity.
    engine::RectTransform& backRect = UB::CreateStretched("Back", root.transform());
    engine::Image& back = UB::AddImage(backRect, "dim");
    back.SetOpacity(0);
    frame.backImage = &back;
    if (look.backgroundCloses) {
        frame.backButton = &backRect.gameObject().AddComponent<engine::Button>();
        frame.backButton->SetTargetGraphic(&back);
    }

    engine::Image& panel = UB::CreatePanel("Body", root.transform(), look.bodySize);
    frame.body = panel.rectTransform();
    // The group sits on the body, not on the root, so fading it leaves the dim alone; the dim has
    // an opacity of its own.
    frame.group = &panel.gameObject().AddComponent<engine::CanvasGroup>();

    if (!look.title.empty()) {
        // One close-button width is kept free on either side, so the centred title stays clear of
        // the button: a body 900 wide leaves 900 - 2 * 140 = 620. A titled body must therefore be
        // wider than 280.
        engine::RectTransform& titleRect = UB::CreateRect("Title", frame.body->transform(), {0.5f, 1.0f},
                                                          {look.bodySize.x - 2 * kCloseSize, 140}, {0, -110});
        frame.title = &UB::AddText(titleRect, look.title, "title");
        frame.title->raycastTarget = false;
    }
    if (look.closeButton) {
        engine::Button& close =
            UB::CreateButton("Close", frame.body->transform(), "X", "primary", {kCloseSize, kCloseSize},
                             {-kCloseSize * 0.35f, -kCloseSize * 0.35f}, {1.0f, 1.0f});
        // The cast gives null when the button has no target graphic or one that is not an Image;
        // the button then keeps its default look.
        if (auto* image = dynamic_cast<engine::Image*>(close.targetGraphic())) {
            image->shape = engine::ImageShape::Circle;
            image->shadow = style.shadow("button");
        }
        AddPressFeedback(close);
        frame.closeButton = &close;
    }
    return frame;
}

// Parts that the look turned off arrive as null, which PopUp allows for. The body and the title
// are not passed on; a screen that needs them takes them from the frame.
void AttachFrame(PopUp& popup, const PopupFrame& frame) {
    popup.popUpBackImage = frame.backImage;
    popup.backImageButton = frame.backButton;
    popup.popUpCanvasGroup = frame.group;
    popup.closeButton = frame.closeButton;
}

LoadingPopup& AddLoadingPopup(engine::Transform& holder) {
    const Style& style = Style::Get();
    engine::RectTransform& root = UB::CreateStretched(Key::Popup::Loading, holder);
    engine::RectTransform& cover = UB::CreateStretched("Cover", root.transform());
    engine::Image& fill = UB::AddImage(cover, "skyTop");
    fill.gradient = engine::GradientDirection::Vertical;
    fill.gradientColor = style.color("skyBottom");
    auto& group = cover.gameObject().AddComponent<engine::CanvasGroup>();
    engine::RectTransform& label = UB::CreateRect("Label", cover.transform(), {0.5f, 0.5f}, {900, 160});
    engine::Text& text = UB::AddText(label, "Loading...", "heading", "textOnColor");
    text.shadow = style.shadow("text");
    auto& popup = root.gameObject().AddComponent<LoadingPopup>();
    // The cover has no dim and no buttons, so the group is the one part set and the popup's other
    // references stay empty.
    popup.popUpCanvasGroup = &group;
    return popup;
}

ToastMessage& BuildToast(engine::Transform& canvas, float fadeDuration) {
    const Style& style = Style::Get();
    engine::RectTransform& root = UB::CreateStretched("ToastMessage", canvas);
    engine::RectTransform& pill =
        UB::CreateRect("Notice", root.transform(), {0.5f, 0.0f}, {820, 130}, {0, 320});
    engine::Image& background = UB::AddImage(pill, "ink");
    background.shape = engine::ImageShape::RoundedRectangle;
    // Half of the pill's height of 130, which makes its ends full half circles; the two numbers
    // have to change together.
    background.cornerRadius = 65;
    background.shadow = style.shadow("button");
    background.raycastTarget = false; // a notice never takes a tap meant for the screen below
    auto& group = pill.gameObject().AddComponent<engine::CanvasGroup>();
    group.blocksRaycasts = false;
    group.alpha = 0;
    engine::RectTransform& labelRect = UB::CreateStretched("Label", pill.transform());
    engine::Text& label = UB::AddText(labelRect, "", "body", "textOnColor");
    label.raycastTarget = false;
    pill.gameObject().SetActive(false);

    // The component goes on the root, which stays active, while the pill below it is switched off.
    // On the pill itself, the component would be deactivated along with the notice.
    auto& toast = root.gameObject().AddComponent<ToastMessage>();
    toast.canvasGroup = &group;
    toast.messageText = &label;
    toast.fadeDuration = fadeDuration;
    return toast;
}

} // namespace Korvel::Tumbra
