#pragma once
// A sound described by notes on instruments, read from a small JSON file of data/sounds/. Effects list
// their notes directly; music lists step patterns that a sequencer turns into notes over a loop.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/Result.h"

namespace engine {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };
enum class FilterType { None, LowPass, HighPass };

struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f; // level 0..1 held until the note's end
    float release = 0.05f;
};

struct Filter {
    FilterType type = FilterType::None;
    float cutoff = 20000.0f;
    float cutoffEnd = 20000.0f; // swept exponentially over the note
};

struct Instrument {
    Waveform wave = Waveform::Sine;
    float duty = 0.5f; // square waves
    Envelope envelope;
    Filter filter;
    float gain = 1.0f;
    float pan = 0.0f;        // -1 left .. 1 right (music)
    float slideRatio = 1.0f; // the pitch ends at this multiple of the note's pitch
    float slideTime = 0.0f;  // seconds of the slide; 0 slides over the whole note
    float vibratoRate = 0.0f;
    float vibratoDepth = 0.0f; // semitones
    float frequency = 440.0f;  // the pitch of an "x" hit in a pattern
    float gate = 0.8f;         // part of its steps a pattern note sounds before its release
};

struct Note {
    float start = 0;    // seconds
    float duration = 0; // seconds held before the release
    float frequency = 440;
};

struct Layer {
    Instrument instrument;
    std::vector<Note> notes;
};

struct SoundDefinition {
    std::string name;
    bool music = false; // music loops seamlessly: tails past the end come back in at the start
    int channels = 1;   // music is stereo
    float length = 0;   // seconds; effects end after their last release
    float peak = 0.7f;  // the rendered sound is scaled to this peak
    std::vector<Layer> layers;
};

// Reads a definition; a problem reads "<file>:<line>: field '...' ...".
common::Result<SoundDefinition> ParseSoundDefinition(const std::string& name, const nlohmann::json& json,
                                                     const std::filesystem::path& file);

// "A4" -> 440, "C#5", "Db3"; nothing for anything else.
std::optional<float> NoteFrequency(const std::string& text);

} // namespace engine
