#pragma once
// The tuning panel for testers, behind the debug button: edits, while the game runs, the numbers of
// the loaded configuration that steer the computer runners. Changes are never stored.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Object.h"
#include "ui/BasePanel.h"

namespace engine {
class Button;
class InputField;
} // namespace engine

namespace Korvel::Tumbra {

class GameConfigData;

// One row: a number in a text input with large and small steps up and down.
struct TestUI {
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Button> bigAddButton;
    engine::Ref<engine::Button> smallAddButton; // may be absent
    engine::Ref<engine::Button> bigSubButton;
    engine::Ref<engine::Button> smallSubButton; // may be absent

    std::string text() const;
    void SetText(const std::string& value);
    // Removes the input's end-of-editing actions and the buttons' click actions.
    void Reset();
    // Each action after the click sound; a small one only where both it and its button exist.
    void ButtonInit(std::function<void()> bigAdd, std::function<void()> smallAdd,
                    std::function<void()> bigSub, std::function<void()> smallSub);
    void RemapReferences(const engine::CloneMap& map);
};

class TestPanel : public BasePanel {
    TUMBRA_COMPONENT(TestPanel)
public:
    TestPanel() = default;
    TestPanel(const TestPanel& o);

    // Set in the scene. The first two rows are placed but nothing wires them.
    TestUI moveSpeedUI, jumpMaxPowerUI;
    TestUI aiCountUI, roundCountUI, aiCountByRoundUI;
    engine::Ref<engine::Button> defaultButton, closeButton, debugButton, reStartBtn;

    void Start() override;
    void OnEnable() override;
    void UpdateUI();
    void Change(int32_t& v, int32_t value, bool isChange);
    void Change(float& v, float value, bool isChange);
    void SetDefaultData() { isFirstInit = true; }

    // A whole number filling the text, or nothing.
    static std::optional<int32_t> ParseWholeNumber(const std::string& text);

    void RemapReferences(const engine::CloneMap& map) override;

private:
    void WireRow(TestUI& row, int32_t GameConfigData::*number, int32_t bigStep, int32_t smallStep);

    // Per panel rather than shared, so a panel of a later scene wires its own buttons.
    bool isFirstInit = false;
};

} // namespace Korvel::Tumbra
