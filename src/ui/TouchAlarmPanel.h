#pragma once
// The full-screen touch prompt: "Touch to jump" while the game is held paused for the tutorial jump,
// "Touch to start" while play waits to resume after a continue. A tap ends the tutorial or restarts
// the run; in restart mode one tap counts, the ones during its closing are ignored.
#include <any>
#include <cstdint>
#include <functional>

#include "engine/scene/Engine.h"
#include "engine/scene/Object.h"
#include "engine/task/Task.h"
#include "engine/ui/EventHandlers.h"
#include "ui/BasePanel.h"

namespace engine {
class Text;
}

namespace Korvel::Tumbra {

class TouchAlarmPanel : public BasePanel, public engine::IPointerClickHandler {
    TUMBRA_COMPONENT(TouchAlarmPanel)
public:
    static constexpr const char* TutorialText = "Touch to jump";
    static constexpr const char* RestartText = "Touch to start";
    // Game time between the restart tap and the prompt's hiding (its closing state's length).
    static constexpr float IdleEndSeconds = 0.2f;

    // The opening parameter.
    struct Data {
        bool isShowTutorial = false;
    };

    TouchAlarmPanel();
    TouchAlarmPanel(const TouchAlarmPanel& o)
        : BasePanel(o), contentText(o.contentText), idleEnd(o.idleEnd) {}

    // Set in the scene.
    engine::Ref<engine::Text> contentText;

    void Start() override;
    void AddEvents() override;
    // data must hold a Data record; anything else is logged and opens the restart prompt.
    void Open(const std::any& data = {}, std::function<void()> done = {}) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

    bool IsShowTutorial() const { return isShowTutorial; }
    void RemapReferences(const engine::CloneMap& map) override { map.Apply(contentText); }

private:
    void OnContinueGame();
    // A click on the prompt or a jump key.
    void OnTap();
    void AnswerKeys();
    void SetMode(bool tutorial);
    engine::Task<void> RestartTap();

    const int32_t idleEnd;
    bool isOnPointerClick = false;
    bool isShowTutorial = false;
    // While the prompt shows: the jump keys, read where the interface routes its clicks.
    engine::FrameHook keyHook_;
};

} // namespace Korvel::Tumbra
