/*
 * Clicks the debug button and the controls of the tuning panel, and checks that the numbers in the
 * shared GameConfigData change together with the texts in their rows. The panel tests go through
 * OpenTuning first, and Type stands in for keyboard input by raising a row's end-of-edit event.
 * The tests for typed numbers and for the debug button setting run tables through the parsers,
 * where an empty optional means that the text was not accepted.
 */
#include <optional>
#include <string>

#include "PanelsFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "ui/UIManager.h"

using namespace Korvel::Tumbra;

namespace {

class TuningTest : public PanelsTest {
protected:
    GameConfigData& Config() { return *GameConfigData::Instance(); }
    void OpenTuning() {
        debugButton->onClick.Invoke();
        Step();
        // A failed ASSERT in a helper leaves the helper, not the calling test, which would carry
        // on with a closed panel.
        ASSERT_TRUE(tuning->gameObject().activeSelf());
    }
    // Raises the event without filling the field first, so a row text checked afterwards was
    // written by the panel.
    static void Type(TestUI& row, const std::string& text) { row.inputField->onEndEdit.Invoke(text); }
};

TEST_F(TuningTest, TheDebugButtonOpensTheTuningPanelWithTheLoadedNumbers) {
    EXPECT_FALSE(tuning->gameObject().activeSelf()); // placed active, it hid itself
    // Set before the panel opens: the row has to load the number on opening, not keep one from the
    // time it was built.
    Config().RoundCount = 20;
    OpenTuning();
    EXPECT_TRUE(ui->IsOpenedPanel<TestPanel>());
    EXPECT_EQ(tuning->roundCountUI.text(), "20");
    EXPECT_EQ(tuning->aiCountUI.text(), std::to_string(Config().AICount));
    tuning->closeButton->onClick.Invoke();
    EXPECT_FALSE(tuning->gameObject().activeSelf());
}

TEST_F(TuningTest, StepsAndTypedNumbersChangeOnlyTheirOwnRow) {
    OpenTuning();
    Config().RoundCount = 20;
    // Two presses take 20 to 0, so the big step of this row is 10, while the big step of the AI
    // count below is 5.
    tuning->roundCountUI.bigSubButton->onClick.Invoke();
    tuning->roundCountUI.bigSubButton->onClick.Invoke();
    EXPECT_EQ(Config().RoundCount, 0);
    tuning->roundCountUI.smallSubButton->onClick.Invoke(); // no floor
    EXPECT_EQ(Config().RoundCount, -1);
    EXPECT_EQ(tuning->roundCountUI.text(), "-1");

    struct Case {
        TestUI* row;
        const char* button;
        int32_t GameConfigData::*number;
        int delta;
    } cases[] = {{&tuning->aiCountUI, "bigAdd", &GameConfigData::AICount, 5},
                 {&tuning->aiCountUI, "smallAdd", &GameConfigData::AICount, 1},
                 {&tuning->aiCountByRoundUI, "bigAdd", &GameConfigData::AiCountByRound, 10},
                 {&tuning->aiCountByRoundUI, "smallSub", &GameConfigData::AiCountByRound, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Read anew for each case, because neighbouring cases change the same number: the second
        // starts from the first one's result, already 5 higher.
        const int32_t before = Config().*c.number;
        engine::Button* button = std::string(c.button) == "bigAdd"     ? c.row->bigAddButton.Get()
                                 : std::string(c.button) == "smallAdd" ? c.row->smallAddButton.Get()
                                                                       : c.row->smallSubButton.Get();
        button->onClick.Invoke();
        EXPECT_EQ(Config().*c.number, before + c.delta);
        EXPECT_EQ(c.row->text(), std::to_string(before + c.delta));
    }

    Type(tuning->aiCountByRoundUI, "7");
    EXPECT_EQ(Config().AiCountByRound, 7);
    // Still the -1 left by the steps above, which shows that typing into another row did not touch
    // it.
    EXPECT_EQ(Config().RoundCount, -1);
    Type(tuning->aiCountByRoundUI, "seven"); // not a number: unchanged, and shown again
    EXPECT_EQ(Config().AiCountByRound, 7);
    EXPECT_EQ(tuning->aiCountByRoundUI.text(), "7");
}

TEST_F(TuningTest, DefaultRestoresTheConfiguredDefaults) {
    OpenTuning();
    Type(tuning->aiCountUI, "40");
    Type(tuning->roundCountUI, "3");
    tuning->defaultButton->onClick.Invoke();
    // The expected values come from the config's own default fields, so the test stays valid when
    // those defaults are retuned.
    EXPECT_EQ(Config().AICount, Config().DefaultAICount);
    EXPECT_EQ(Config().RoundCount, Config().DefaultRoundCount);
    EXPECT_EQ(Config().AiCountByRound, Config().DefaultAICountByRound);
    EXPECT_EQ(tuning->roundCountUI.text(), std::to_string(Config().DefaultRoundCount));
}

// The whole text must be a number that fits 32 bits: "7a" fails on its tail, " 7" on its leading
// space, and 99999999999 because it is beyond 2147483647. Failure is an empty optional, since 0 is
// a valid entry.
TEST_F(TuningTest, WholeNumbersOnly) {
    const std::pair<const char*, std::optional<int32_t>> table[] = {{"7", 7},
                                                                    {"-12", -12},
                                                                    {"0", 0},
                                                                    {"", std::nullopt},
                                                                    {"7a", std::nullopt},
                                                                    {" 7", std::nullopt},
                                                                    {"1.5", std::nullopt},
                                                                    {"99999999999", std::nullopt}};
    for (const auto& [text, expected] : table)
        EXPECT_EQ(TestPanel::ParseWholeNumber(text), expected) << '"' << text << '"';
}

TEST_F(TuningTest, TheDebugButtonIsASettingOnInDebugBuilds) {
    const std::pair<const char*, std::optional<bool>> table[] = {
        {"1", true},    {"on", true},     {"true", true},     {"0", false},
        {"off", false}, {"false", false}, {"", std::nullopt}, {"yes please", std::nullopt}};
    // Unknown text yields no value instead of false, so a caller can tell "switched off" from "not
    // understood".
    for (const auto& [text, expected] : table)
        EXPECT_EQ(DebugButtonSetting::Parse(text), expected) << '"' << text << '"';
#ifdef NDEBUG
    EXPECT_FALSE(DebugButtonSetting::BuildDefault());
#else
    EXPECT_TRUE(DebugButtonSetting::BuildDefault());
#endif
    engine::Transform& canvas = UIBuilder::CreateCanvas("Other").transform();
    // Switched off means not built at all: the result is null and the canvas gains no child, not
    // even an inactive one.
    EXPECT_EQ(BuildDebugButton(canvas, false), nullptr);
    EXPECT_EQ(canvas.childCount(), 0);
}

} // namespace
