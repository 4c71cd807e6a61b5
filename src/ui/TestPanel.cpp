/*
 * Lets whole-number game settings be changed while the game runs, each through a row with a text
 * field and four step buttons. Start ties a row to one number of GameConfigData by a member
 * pointer. A click or a typed number writes straight into the shared config, and UpdateUI then
 * copies the config's numbers back into the fields, which hold no state of their own. Start has to
 * run before enabling the panel refreshes it.
 */
#include "ui/TestPanel.h"

#include <charconv>

#include "audio/HelperButton.h"
#include "core/GameConfigData.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace Korvel::Tumbra {

std::string TestUI::text() const {
    return inputField ? inputField->text() : std::string();
}

void TestUI::SetText(const std::string& value) {
    if (engine::InputField* field = inputField.Get()) field->SetText(value);
}

// Takes off what an earlier wiring added, so wiring a row again does not make one click step
// twice.
void TestUI::Reset() {
    if (engine::InputField* field = inputField.Get()) field->onEndEdit.RemoveAllListeners();
    for (engine::Button* button :
         {bigAddButton.Get(), smallAddButton.Get(), bigSubButton.Get(), smallSubButton.Get()})
        if (button) button->onClick.RemoveAllListeners();
}

void TestUI::ButtonInit(std::function<void()> bigAdd, std::function<void()> smallAdd,
                        std::function<void()> bigSub, std::function<void()> smallSub) {
    // A missing button or an empty action is skipped, so a row may have fewer than four buttons.
    auto add = [](engine::Button* button, std::function<void()> action) {
        if (!button || !action) return;
        button->onClick.AddListener(DefaultClickSoundAction());
        button->onClick.AddListener(std::move(action));
    };
    add(bigAddButton.Get(), std::move(bigAdd));
    add(smallAddButton.Get(), std::move(smallAdd));
    add(bigSubButton.Get(), std::move(bigSub));
    add(smallSubButton.Get(), std::move(smallSub));
}

void TestUI::RemapReferences(const engine::CloneMap& map) {
    map.Apply(inputField);
    map.Apply(bigAddButton);
    map.Apply(smallAddButton);
    map.Apply(bigSubButton);
    map.Apply(smallSubButton);
}

TestPanel::TestPanel(const TestPanel& o)
    : BasePanel(o), moveSpeedUI(o.moveSpeedUI), jumpMaxPowerUI(o.jumpMaxPowerUI), aiCountUI(o.aiCountUI),
      roundCountUI(o.roundCountUI), aiCountByRoundUI(o.aiCountByRoundUI), defaultButton(o.defaultButton),
      closeButton(o.closeButton), debugButton(o.debugButton), reStartBtn(o.reStartBtn) {}

void TestPanel::RemapReferences(const engine::CloneMap& map) {
    for (TestUI* row : {&moveSpeedUI, &jumpMaxPowerUI, &aiCountUI, &roundCountUI, &aiCountByRoundUI})
        row->RemapReferences(map);
    map.Apply(defaultButton);
    map.Apply(closeButton);
    map.Apply(debugButton);
    map.Apply(reStartBtn);
}

// The whole text must be one number that fits: "12" and "-3" pass, while an empty text, "+5", "
// 7", "12a" and "3000000000" give nothing.
std::optional<int32_t> TestPanel::ParseWholeNumber(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

void TestPanel::Start() {
    BasePanel::Start();
    if (engine::Button* button = defaultButton.Get())
        SafeOneAddListener(*button, [this] {
            if (GameConfigData* config = GameConfigData::Instance()) config->SetDefaultAIData();
            UpdateUI();
        });
    if (engine::Button* button = closeButton.Get()) SafeOneAddListener(*button, [this] { Close(); });
    // From here on OnEnable may refresh the fields; before this it leaves them alone.
    isFirstInit = true;
    WireRow(aiCountUI, &GameConfigData::AICount, 5, 1);
    WireRow(roundCountUI, &GameConfigData::RoundCount, 10, 1);
    WireRow(aiCountByRoundUI, &GameConfigData::AiCountByRound, 10, 1);
    UpdateUI();
    // The panel sets itself up while active, then hides.
    gameObject().SetActive(false);
}

void TestPanel::WireRow(TestUI& row, int32_t GameConfigData::*number, int32_t bigStep, int32_t smallStep) {
    row.Reset();
    // Makes one action for each step size. The config is looked up at the click and not kept, so a
    // click without one does nothing. With a big step of 5, a count of 20 goes to 25 or 15.
    auto step = [this, number](int32_t by) {
        return [this, number, by] {
            if (GameConfigData* config = GameConfigData::Instance()) Change(config->*number, by, false);
        };
    };
    row.ButtonInit(step(bigStep), step(smallStep), step(-bigStep), step(-smallStep));
    if (engine::InputField* field = row.inputField.Get())
        field->onEndEdit.AddListener([this, number](const std::string& typed) {
            GameConfigData* config = GameConfigData::Instance();
            if (auto value = ParseWholeNumber(typed); value && config) config->*number = *value;
            UpdateUI(); // typed text that is no number gives way to the number again
        });
}

void TestPanel::OnEnable() {
    if (isFirstInit) UpdateUI();
}

void TestPanel::UpdateUI() {
    const GameConfigData* config = GameConfigData::Instance();
    // Without a config the fields keep what they show.
    if (!config) return;
    aiCountUI.SetText(std::to_string(config->AICount));
    roundCountUI.SetText(std::to_string(config->RoundCount));
    aiCountByRoundUI.SetText(std::to_string(config->AiCountByRound));
}

// isChange true sets the number and false adds to it: with v at 10 and value 5, the result is 5 or
// 15.
void TestPanel::Change(int32_t& v, int32_t value, bool isChange) {
    v = isChange ? value : v + value;
    UpdateUI();
}

void TestPanel::Change(float& v, float value, bool isChange) {
    v = isChange ? value : v + value;
    UpdateUI();
}

} // namespace Korvel::Tumbra
