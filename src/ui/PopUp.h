#pragma once
// Base of the dialog-like screens (title, result, settings, loading). A popup is open exactly when
// its object is active; it grows and fades in and out on real time, so it animates while the game is
// paused, and reports its opening and closing to the controller that holds it.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
} // namespace engine

namespace Korvel::Tumbra {

// Named opening parameters, such as "duration" or "isReStart".
using PopupValues = std::map<std::string, std::any>;

// The named parameter as a T; null when the parameters are absent, lack the name or hold another type.
template <class T> const T* PopupValue(const PopupValues* values, const std::string& name) {
    if (!values) return nullptr;
    auto it = values->find(name);
    return it == values->end() ? nullptr : std::any_cast<T>(&it->second);
}

class PopUp : public engine::Component {
    TUMBRA_COMPONENT(PopUp)
public:
    using PopupAction = std::function<void(PopUp&)>;

    PopUp() = default;
    // A copy keeps its parts (remapped into the copy) but not the controller's handlers.
    PopUp(const PopUp& o);

    // Multicast: every handler added runs, in order.
    void AddOnOpened(PopupAction action) { OnOpened.push_back(std::move(action)); }
    void AddOnClosed(PopupAction action) { OnClosed.push_back(std::move(action)); }

    // Parts set by the popup's builder; each may be absent.
    engine::Ref<engine::CanvasGroup> popUpCanvasGroup;
    engine::Ref<engine::Image> popUpBackImage;
    engine::Ref<engine::Button> backImageButton;
    engine::Ref<engine::Button> closeButton;

    virtual void Init();
    virtual void OpenPopUp(const PopupValues* values = nullptr);
    virtual void ImmediatelyClosePopup();
    virtual void ClosePopUp(const PopupValues* values = nullptr);

    bool IsOpen() const;
    void OnClickSound();
    virtual void OnErrSound() {}

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void InvokeOnOpened();
    void InvokeOnClosed();

    bool isInit = false;
    // The running close: a second close request while it runs is the same request, so a stale close
    // can neither report a second close nor shut the popup once it has been opened again.
    engine::Tween closeSequence;

private:
    std::vector<PopupAction> OnOpened;
    std::vector<PopupAction> OnClosed;
};

} // namespace Korvel::Tumbra
