#pragma once
// Builds popups from code in the game's style: a controller over a canvas, the common frame of a
// dialog (dimmed background that closes it, a rounded body that grows in, a title and a close
// button), the loading cover and the toast. Screens put their own content under the frame's body.
#include <functional>
#include <string>

#include "engine/math/Vector.h"
#include "engine/scene/GameObject.h"
#include "ui/LoadingPopup.h"
#include "ui/PopUp.h"
#include "ui/PopupController.h"
#include "ui/ToastMessage.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
} // namespace engine

namespace Korvel::Tumbra {

struct PopupLook {
    engine::Vec2 bodySize{900, 1100};
    std::string title;            // empty: no title
    bool closeButton = true;      // the round button at the body's top-right corner
    bool backgroundCloses = true; // a tap on the dimmed background closes the popup
};

// The parts of a built frame, for the screen to fill.
struct PopupFrame {
    engine::GameObject* root = nullptr;    // named after the popup; holds the PopUp component
    engine::RectTransform* body = nullptr; // content goes here (its group fades and scales)
    engine::Text* title = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::Image* backImage = nullptr;
    engine::Button* backButton = nullptr;
    engine::Button* closeButton = nullptr;
};

// A controller stretched over parent. Its popups must exist when it is created, so addPopups builds
// them under the holder first; the controller then takes every popup below it.
PopupController& BuildPopupController(const std::string& name, engine::Transform& parent, bool isGlobal,
                                      const std::function<void(engine::Transform& holder)>& addPopups);

// The frame alone; AddPopup below also attaches the popup component.
PopupFrame BuildPopupFrame(engine::Transform& holder, const std::string& name, const PopupLook& look);
void AttachFrame(PopUp& popup, const PopupFrame& frame);

template <class P = PopUp>
P& AddPopup(engine::Transform& holder, const std::string& name, const PopupLook& look = {},
            PopupFrame* frameOut = nullptr) {
    PopupFrame frame = BuildPopupFrame(holder, name, look);
    P& popup = frame.root->AddComponent<P>();
    AttachFrame(popup, frame);
    if (frameOut) *frameOut = frame;
    return popup;
}

// The full-screen cover named Key::Popup::Loading.
LoadingPopup& AddLoadingPopup(engine::Transform& holder);

// A notice pill near the bottom of the canvas, hidden until shown.
ToastMessage& BuildToast(engine::Transform& canvas, float fadeDuration = 1.5f);

} // namespace Korvel::Tumbra
