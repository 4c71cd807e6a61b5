#pragma once
// Renders a sound definition to a clip: band-limited oscillators, ADSR envelopes, pitch slides and
// one-pole filters, summed and scaled to the definition's peak.
#include "engine/audio/AudioClip.h"
#include "engine/audio/detail/SoundDefinition.h"

namespace engine {

AudioClipPtr Synthesize(const SoundDefinition& definition);

} // namespace engine
