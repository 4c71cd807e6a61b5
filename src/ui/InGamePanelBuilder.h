#pragma once
// Builds the game scene's panels from code, each under the given canvas and in the game's style.
// They are built in drawing order (a later one covers an earlier one) and placed active, as the
// scene holds them: each hides itself once it has set itself up. The event bus must exist first,
// since the panels join it when they wake.
#include "engine/math/Vector.h"
#include "ui/ArrowAnim.h"
#include "ui/DebugButtonSetting.h"
#include "ui/MainPanel.h"
#include "ui/TestPanel.h"
#include "ui/TitleLoadPanel.h"
#include "ui/TouchAlarmPanel.h"

namespace engine {
class Button;
class Transform;
} // namespace engine

namespace Korvel::Tumbra {

MainPanel& BuildMainPanel(engine::Transform& canvas);
TouchAlarmPanel& BuildTouchAlarmPanel(engine::Transform& canvas);
TitleLoadPanel& BuildTitleLoadPanel(engine::Transform& canvas);
TestPanel& BuildTestPanel(engine::Transform& canvas);
// A row of count chevrons pointing up, lighting up from the bottom one.
ArrowAnim& BuildArrowAnim(engine::Transform& parent, int count, engine::Vec2 position);
// The debug button that opens the tuning panel (hand it to BuildUIManager); none when switched off.
engine::Button* BuildDebugButton(engine::Transform& canvas, bool on = DebugButtonSetting::IsOn());

} // namespace Korvel::Tumbra
