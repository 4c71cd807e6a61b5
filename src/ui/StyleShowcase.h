#pragma once
// A small living sample of the game's look: the square course with a runner going round it,
// shapes and gradients, the title, a button and a popup that opens and closes. The app shows it
// until the game scene exists, and its screenshots are the quick check of the style.
namespace Korvel::Tumbra {

// Builds the showcase into the active scene. The popup opens by itself every few seconds (so a
// headless run's screenshots show it) and when the play button is pressed.
void BuildStyleShowcase();

} // namespace Korvel::Tumbra
