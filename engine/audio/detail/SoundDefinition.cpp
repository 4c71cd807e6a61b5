/*
 * Turns a sound's JSON into a definition: a length, a peak and layers that pair an instrument with
 * timed notes. ParseSoundDefinition drives a Reader, whose helpers check fields and supply
 * defaults for absent ones. Music places notes from step patterns on a tempo grid, while other
 * sounds give times in seconds and get their length from the notes. A bad field throws from inside
 * the helpers, and ParseSoundDefinition turns that, or an exception of the JSON library, into a
 * failed Result.
 */
#include "engine/audio/detail/SoundDefinition.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "engine/resources/Resources.h"

namespace engine {

namespace {

using nlohmann::json;

// Four minutes of stereo, about 85 MB once rendered.
constexpr float kMaxMusicSeconds = 240.0f;
// Every note is rendered sample by sample: thousands of long notes would stall the start-up for minutes.
constexpr double kMaxNoteSeconds = 1200.0;

// Not derived from std::exception, so code that calls a Reader needs a catch for this very type.
struct DefinitionError {
    std::string text;
};

// Keeps only the file path, for error messages. Methods receive the field's full path, such as
// "layers[0].gain", or its prefix apart from the key, so that a message can name the exact spot.
class Reader {
public:
    explicit Reader(const std::filesystem::path& file) : file_(file) {}

    // Callers count on this not returning: Pitch, for one, dereferences its optional right after
    // the check.
    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw DefinitionError{Resources::FieldError(file_, field, problem)};
    }

    const json& Object(const json& parent, const std::string& key, const std::string& field) const {
        // Callers test contains first; for a missing key, at would throw the library's own
        // exception instead of a field error.
        const json& v = parent.at(key);
        if (!v.is_object()) Fail(field, "must be an object");
        return v;
    }

    // An absent key gives the fallback without a range check. A value out of range is an error and
    // is not clamped: a pan of 1.5 fails.
    float Number(const json& obj, const std::string& key, float fallback, float lo, float hi,
                 const std::string& field) const {
        if (!obj.contains(key)) return fallback;
        const json& v = obj.at(key);
        if (!v.is_number()) Fail(field, "must be a number");
        // The range is checked as a double, before narrowing, so a huge value such as 1e300 is
        // refused instead of overflowing the float.
        double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) {
            std::ostringstream s;
            s << "must be between " << lo << " and " << hi;
            Fail(field, s.str());
        }
        return static_cast<float>(d);
    }

    // Takes a note name or a number in hertz. Names are not held to the numeric range: "C0" gives
    // about 16.35.
    float Pitch(const json& obj, const std::string& key, float fallback, const std::string& field) const {
        if (!obj.contains(key)) return fallback;
        const json& v = obj.at(key);
        if (v.is_string()) {
            auto f = NoteFrequency(v.get<std::string>());
            if (!f) Fail(field, "is not a note name such as \"A4\" or \"C#5\"");
            return *f;
        }
        return Number(obj, key, fallback, 20.0f, 20000.0f, field);
    }

    // Each field falls back to the Instrument's own default, so a definition names only what it
    // changes. The prefix in at already ends with its dot.
    Instrument ReadInstrument(const json& obj, const std::string& at) const {
        Instrument in;
        if (obj.contains("wave")) {
            const json& w = obj.at("wave");
            std::string name = w.is_string() ? w.get<std::string>() : "";
            if (name == "sine")
                in.wave = Waveform::Sine;
            else if (name == "square")
                in.wave = Waveform::Square;
            else if (name == "triangle")
                in.wave = Waveform::Triangle;
            else if (name == "saw")
                in.wave = Waveform::Saw;
            else if (name == "noise")
                in.wave = Waveform::Noise;
            else
                Fail(at + "wave", "must be one of sine, square, triangle, saw, noise");
        }
        in.duty = Number(obj, "duty", in.duty, 0.05f, 0.95f, at + "duty");
        in.gain = Number(obj, "gain", in.gain, 0.0f, 4.0f, at + "gain");
        in.pan = Number(obj, "pan", in.pan, -1.0f, 1.0f, at + "pan");
        in.slideRatio = Number(obj, "slide", in.slideRatio, 0.05f, 20.0f, at + "slide");
        in.slideTime = Number(obj, "slideTime", in.slideTime, 0.0f, 10.0f, at + "slideTime");
        in.vibratoRate = Number(obj, "vibratoRate", in.vibratoRate, 0.0f, 40.0f, at + "vibratoRate");
        in.vibratoDepth = Number(obj, "vibratoDepth", in.vibratoDepth, 0.0f, 12.0f, at + "vibratoDepth");
        in.frequency = Pitch(obj, "freq", in.frequency, at + "freq");
        in.gate = Number(obj, "gate", in.gate, 0.05f, 1.0f, at + "gate");
        if (obj.contains("envelope")) {
            const json& e = Object(obj, "envelope", at + "envelope");
            std::string p = at + "envelope.";
            in.envelope.attack = Number(e, "attack", in.envelope.attack, 0.0f, 5.0f, p + "attack");
            in.envelope.decay = Number(e, "decay", in.envelope.decay, 0.0f, 5.0f, p + "decay");
            in.envelope.sustain = Number(e, "sustain", in.envelope.sustain, 0.0f, 1.0f, p + "sustain");
            in.envelope.release = Number(e, "release", in.envelope.release, 0.0f, 5.0f, p + "release");
        }
        if (obj.contains("filter")) {
            const json& f = Object(obj, "filter", at + "filter");
            std::string p = at + "filter.";
            // A type that is not text makes value throw the library's exception, which
            // ParseSoundDefinition catches.
            std::string type = f.value("type", std::string());
            if (type == "lowpass")
                in.filter.type = FilterType::LowPass;
            else if (type == "highpass")
                in.filter.type = FilterType::HighPass;
            else
                Fail(p + "type", "must be lowpass or highpass");
            in.filter.cutoff = Number(f, "cutoff", in.filter.cutoff, 20.0f, 20000.0f, p + "cutoff");
            // Falls back to the cutoff just read, so the order of these two lines matters: a
            // cutoff of 800 with no cutoffEnd gives 800 for both.
            in.filter.cutoffEnd = Number(f, "cutoffEnd", in.filter.cutoff, 20.0f, 20000.0f, p + "cutoffEnd");
        }
        return in;
    }

    // An effect layer: one note ("start", "duration", "freq"/"note", "freqEnd") or a "notes" list of
    // {"at", "len", "note"|"freq"}.
    Layer ReadEffectLayer(const json& obj, const std::string& at) const {
        Layer layer{ReadInstrument(obj, at), {}};
        if (obj.contains("notes")) {
            const json& notes = obj.at("notes");
            if (!notes.is_array() || notes.empty()) Fail(at + "notes", "must be a list of notes");
            for (size_t i = 0; i < notes.size(); ++i) {
                std::string p = at + "notes[" + std::to_string(i) + "].";
                if (!notes[i].is_object()) Fail(at + "notes", "must hold objects");
                Note n;
                n.start = Number(notes[i], "at", 0.0f, 0.0f, 30.0f, p + "at");
                n.duration = Number(notes[i], "len", 0.1f, 0.001f, 30.0f, p + "len");
                // "note" wins over "freq", and with neither the note takes the layer's pitch. In a
                // layer at 440, {"at": 0.2} plays 440 Hz for 0.1 seconds from 0.2.
                n.frequency = notes[i].contains("note")
                                  ? Pitch(notes[i], "note", 440.0f, p + "note")
                                  : Pitch(notes[i], "freq", layer.instrument.frequency, p + "freq");
                layer.notes.push_back(n);
            }
            // With a list, the layer's own "start", "duration", "note" and "freqEnd" are not read.
            return layer;
        }
        Note n;
        n.start = Number(obj, "start", 0.0f, 0.0f, 30.0f, at + "start");
        n.duration = Number(obj, "duration", 0.1f, 0.001f, 30.0f, at + "duration");
        n.frequency =
            obj.contains("note") ? Pitch(obj, "note", 440.0f, at + "note") : layer.instrument.frequency;
        if (obj.contains("freqEnd")) {
            // Stored as end pitch over start pitch, so n.frequency must be settled first; 880 down
            // to 440 gives 0.5. This replaces a "slide" read with the instrument.
            layer.instrument.slideRatio = Pitch(obj, "freqEnd", n.frequency, at + "freqEnd") / n.frequency;
        }
        layer.notes.push_back(n);
        return layer;
    }

    // Patterns: one token a step. "." rests, "-" holds the note before, "x" hits the instrument's own
    // pitch, "C4" or "C4+E4+G4" plays notes; "|" separates bars for the eye only.
    Layer ReadTrack(const json& obj, const std::string& at, int steps, float stepSeconds) const {
        Layer layer{ReadInstrument(obj, at), {}};
        if (!obj.contains("pattern")) Fail(at + "pattern", "is missing");
        const json& p = obj.at("pattern");
        std::string text;
        if (p.is_string()) {
            text = p.get<std::string>();
        } else if (p.is_array()) {
            for (const json& part : p) {
                if (!part.is_string()) Fail(at + "pattern", "must be text or a list of texts");
                // The space keeps the last step of one text from running into the first step of
                // the next.
                text += part.get<std::string>() + " ";
            }
        } else {
            Fail(at + "pattern", "must be text or a list of texts");
        }
        std::vector<std::string> tokens;
        std::istringstream in(text);
        for (std::string t; in >> t;)
            if (t != "|") tokens.push_back(t);
        if (tokens.empty()) Fail(at + "pattern", "has no steps");
        auto token = [&](int step) -> const std::string& {
            // The pattern repeats until the steps are filled: with 16 tokens, step 17 plays token
            // 1. The check for an empty list above keeps the modulo from dividing by zero.
            return tokens[static_cast<size_t>(step) % tokens.size()];
        };
        for (int s = 0; s < steps; ++s) {
            const std::string& t = token(s);
            // A "-" adds no note here, because the scan below has counted it into the note it
            // prolongs.
            if (t == "." || t == "-") continue;
            int held = 1;
            // The scan may pass the last step and wrap into the pattern's start. With 4 steps of
            // "- . . C4", the C4 at step 3 is held for 2 steps.
            while (held < steps && token(s + held) == "-")
                ++held;
            std::vector<float> pitches;
            if (t == "x") {
                pitches.push_back(layer.instrument.frequency);
            } else {
                std::istringstream parts(t);
                // "C4+E4+G4" splits into three pitches, which become three notes with the same
                // start and length.
                for (std::string n; std::getline(parts, n, '+');) {
                    auto f = NoteFrequency(n);
                    if (!f)
                        Fail(at + "pattern", "has the step \"" + t + "\", which is not ., -, x or a note");
                    pitches.push_back(*f);
                }
            }
            // With steps of 0.125 seconds and a gate of 0.5, a note at step 8 held for 2 steps
            // starts at 1.0 and lasts 0.125.
            for (float f : pitches)
                layer.notes.push_back(Note{static_cast<float>(s) * stepSeconds,
                                           static_cast<float>(held) * stepSeconds * layer.instrument.gate,
                                           f});
        }
        return layer;
    }

private:
    std::filesystem::path file_;
};

} // namespace

// Accepts a letter in either case, an optional # or b, and one octave digit; anything else gives
// nullopt. "A4" gives 440 and "C#5" about 554.37.
std::optional<float> NoteFrequency(const std::string& text) {
    // Semitones above C, since octave numbers change at C: A and B lie above the C of the same
    // number.
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (text.size() < 2) return std::nullopt;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semi = kSemitone[letter - 'A'];
    size_t i = 1;
    if (text[i] == '#')
        ++semi, ++i;
    else if (text[i] == 'b')
        --semi, ++i;
    // Exactly one character must be left. For "C#" none is, and the size test fails before text[i]
    // is read; "C10" fails too, so octaves run from 0 to 9.
    if (i + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    int octave = text[i] - '0';
    int midi = 12 * (octave + 1) + semi;
    // Equal temperament around A4, which is number 69: 12 * (4 + 1) + 9. Each 12 numbers double
    // the frequency.
    return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

common::Result<SoundDefinition> ParseSoundDefinition(const std::string& name, const nlohmann::json& j,
                                                     const std::filesystem::path& file) {
    Reader r(file);
    try {
        if (!j.is_object()) r.Fail("(top)", "must be an object");
        SoundDefinition def;
        def.name = name;
        // A "music" value that is not a boolean throws here and ends in the second catch below.
        def.music = j.value("music", false);
        if (def.music) {
            def.channels = 2;
            def.peak = r.Number(j, "peak", 0.55f, 0.01f, 1.0f, "peak");
            float bpm = r.Number(j, "bpm", 120.0f, 30.0f, 300.0f, "bpm");
            // Fractions are cut off, so 4.7 counts as 4. The lower limit of 1 keeps the division
            // below from meeting zero.
            int perBeat = static_cast<int>(r.Number(j, "stepsPerBeat", 4.0f, 1.0f, 8.0f, "stepsPerBeat"));
            int steps = static_cast<int>(r.Number(j, "steps", 64.0f, 1.0f, 1024.0f, "steps"));
            // At 120 bpm with 4 steps per beat a step lasts 0.125 seconds, and 64 steps make a
            // loop of 8 seconds. The length follows from the grid alone; a release that runs past
            // it does not extend the loop.
            float stepSeconds = 60.0f / bpm / static_cast<float>(perBeat);
            def.length = stepSeconds * static_cast<float>(steps);
            // Slow tempos and many steps multiply: the longest loop would need most of a gigabyte.
            if (def.length > kMaxMusicSeconds) {
                std::ostringstream s;
                s << "make a loop of " << def.length << " seconds; at most " << kMaxMusicSeconds
                  << " seconds fit (fewer steps or a faster bpm)";
                r.Fail("steps", s.str());
            }
            if (!j.contains("tracks") || !j.at("tracks").is_array() || j.at("tracks").empty())
                r.Fail("tracks", "must be a list of tracks");
            const json& tracks = j.at("tracks");
            for (size_t i = 0; i < tracks.size(); ++i) {
                if (!tracks[i].is_object()) r.Fail("tracks", "must hold objects");
                def.layers.push_back(
                    r.ReadTrack(tracks[i], "tracks[" + std::to_string(i) + "].", steps, stepSeconds));
            }
        } else {
            def.peak = r.Number(j, "peak", 0.7f, 0.01f, 1.0f, "peak");
            if (!j.contains("layers") || !j.at("layers").is_array() || j.at("layers").empty())
                r.Fail("layers", "must be a list of layers");
            const json& layers = j.at("layers");
            for (size_t i = 0; i < layers.size(); ++i) {
                if (!layers[i].is_object()) r.Fail("layers", "must hold objects");
                def.layers.push_back(r.ReadEffectLayer(layers[i], "layers[" + std::to_string(i) + "]."));
            }
            // The sound lasts until its latest note has died away, release included. A note at 0.2
            // lasting 0.1 with a release of 0.3 ends at 0.6, which the margin below makes 0.61.
            for (const Layer& l : def.layers)
                for (const Note& n : l.notes)
                    def.length = std::max(def.length, n.start + n.duration + l.instrument.envelope.release);
            def.length += 0.01f;
        }
        // Overlapping notes each count in full, as the rendering work grows with the notes and not
        // with the length: a three-note chord of 2 seconds with a 0.5 second release counts as
        // 7.5.
        double noteSeconds = 0;
        for (const Layer& l : def.layers)
            for (const Note& n : l.notes)
                noteSeconds += n.duration + l.instrument.envelope.release;
        if (noteSeconds > kMaxNoteSeconds) {
            std::ostringstream s;
            s << "hold " << noteSeconds << " seconds of notes; at most " << kMaxNoteSeconds << " fit";
            r.Fail(def.music ? "tracks" : "layers", s.str());
        }
        return def;
    } catch (const DefinitionError& e) {
        return common::Fail(e.text);
    } catch (const nlohmann::json::exception& e) {
        // The library's message does not know the file, so its path is put in front.
        return common::Fail(file.string() + ": " + e.what());
    }
}

} // namespace engine
