/*
 * Turns one asset row into float samples. The row's length sizes a zeroed buffer first, then its
 * keyword picks either the effect kinds written here or MusicComposer. Each effect fills the
 * buffer without resizing it, keeps its phase, filter and noise as locals, and is scaled to its
 * peak in one last pass, so the mixing before that may overshoot 1.
 */
#include "tools/assetgen/SoundSynth.h"

#include "tools/assetgen/MusicComposer.h"
#include "tools/assetgen/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace assetgen {

namespace {

constexpr float kTau = 6.2831853f;
constexpr float kRate = static_cast<float>(WavWriter::kSampleRate);

// FNV-1a over the bytes of the name; the multiplication is meant to wrap at 32 bits.
uint32_t hashName(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    // Xorshift never leaves a state of zero, so a zero hash becomes 1.
    return h ? h : 1u;
}

// A small deterministic noise source (xorshift).
struct Noise {
    uint32_t state;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to about -1..1; a state of 2147483648 gives 0.
        return static_cast<float>(state) / 2147483648.f - 1.f;
    }
};

// Equal temperament around note 69 at 440 Hz: note 60 gives about 261.6 Hz.
float midiToHz(float note) { return 440.f * std::pow(2.f, (note - 69.f) / 12.f); }

// Phase counts cycles, not radians, and just its fraction matters. An unknown shape name falls
// through to a sine.
float wave(const std::string& shape, float phase) {
    float p = phase - std::floor(phase);
    if (shape == "square") return p < 0.5f ? 0.8f : -0.8f;
    if (shape == "pulse") return p < 0.25f ? 0.8f : -0.8f;
    if (shape == "triangle") return 4.f * std::fabs(p - 0.5f) - 1.f;
    if (shape == "saw") return 2.f * p - 1.f;
    return std::sin(kTau * p);
}

// A quick rise and an exponential fall, ending silent at the last sample.
float envelope(float t, float length, float attack, float sharpness) {
    if (t < attack) return t / attack;
    // The factor 20 makes the closing fade cover the last twentieth: a 200 ms sound starts it at
    // 190 ms.
    float tail = std::clamp(1.f - t / length, 0.f, 1.f);
    return std::exp(-sharpness * (t - attack) / length) * std::min(1.f, tail * 20.f);
}

void normalise(std::vector<float>& s, float peak) {
    float m = 0.f;
    for (float v : s) m = std::max(m, std::fabs(v));
    // An all-zero buffer is left alone, since its peak would be a division by zero.
    if (m > 0.f)
        for (float& v : s) v *= peak / m;
}

// One-pole low-pass filter state.
struct LowPass {
    float y = 0.f;
    float step(float x, float cutoffHz) {
        // Worked out anew at each step, so the cutoff can glide while y carries over.
        float a = 1.f - std::exp(-kTau * cutoffHz / kRate);
        y += a * (x - y);
        return y;
    }
};

}  // namespace

std::size_t SoundSynth::requestedLength(const Look& look) {
    if (look.keyword() == "music") return static_cast<std::size_t>(std::lround(look.number("seconds", 16.f) * kRate));
    // Every keyword but "music" is measured in milliseconds, even one that render() then rejects.
    return static_cast<std::size_t>(std::lround(look.number("ms", 200.f) * kRate / 1000.f));
}

bool SoundSynth::render(const std::string& name, const Look& look, std::vector<float>& samples, std::string& error) {
    uint32_t seed = hashName(name);
    samples.assign(requestedLength(look), 0.f);
    // Also keeps effect() from dividing by a zero length.
    if (samples.empty()) {
        error = "a sound needs a length";
        return false;
    }
    if (look.keyword() == "sound") return effect(look, seed, samples, error);
    if (look.keyword() == "music") return music(look, seed, samples, error);
    error = "unknown sound look \"" + look.keyword() + "\"";
    return false;
}

bool SoundSynth::effect(const Look& look, uint32_t seed, std::vector<float>& out, std::string& error) {
    const std::string kind = look.text("kind");
    const float f0 = look.number("freq", 440.f);
    const float f1 = look.number("to", f0);
    const std::string shape = look.text("wave", "sine");
    const float length = static_cast<float>(out.size()) / kRate;
    Noise noise{seed};
    LowPass lp;
    float phase = 0.f;
    if (kind == "blip" || kind == "zap" || kind == "chirp") {
        // A tone gliding from freq to `to`: blips fall fast, zaps are buzzy sweeps, chirps swell.
        float sharp = kind == "blip" ? 6.f : kind == "zap" ? 4.f : 1.5f;
        std::string w = kind == "zap" && !look.has("wave") ? "square" : shape;
        for (std::size_t i = 0; i < out.size(); ++i) {
            float t = static_cast<float>(i) / kRate;
            // u runs from 0 towards 1 over the sound. The plain glide is geometric, so 880 to 220
            // Hz passes 440 halfway; "updown" reaches f1 in the middle and returns to f0.
            float u = t / length;
            float f = kind == "chirp" && look.text("shape") == "updown" ? f0 + (f1 - f0) * std::sin(3.14159f * u)
                                                                         : f0 * std::pow(f1 / f0, u);
            // Phase is summed sample by sample because the frequency changes; f * t would bend the
            // glide.
            phase += f / kRate;
            float env = kind == "chirp" ? std::sin(3.14159f * u) : envelope(t, length, 0.004f, sharp);
            out[i] = wave(w, phase) * env;
        }
    } else if (kind == "arp") {
        // Notes in turn, each a short plucked tone: jingles for shops, items and upgrades.
        std::istringstream in(look.text("notes", "60 64 67 72"));
        std::vector<float> notes;
        for (float n; in >> n;) notes.push_back(n);
        if (notes.empty()) notes.push_back(60.f);
        // Just the spacing of the starts: four notes in 1000 samples begin at 0, 250, 500 and 750.
        std::size_t each = out.size() / notes.size();
        for (std::size_t n = 0; n < notes.size(); ++n) {
            float f = midiToHz(notes[n]);
            float noteLength = static_cast<float>(out.size() - n * each) / kRate;
            // Each note rings on to the end of the buffer, over the later ones, which is why
            // samples are added rather than assigned.
            for (std::size_t i = n * each; i < out.size(); ++i) {
                float t = static_cast<float>(i - n * each) / kRate;
                out[i] +=
                    (wave(shape, f * t) + 0.3f * wave("sine", 2.f * f * t)) * envelope(t, noteLength, 0.003f, 7.f);
            }
        }
    } else if (kind == "noise" || kind == "boom" || kind == "whoosh") {
        // Filtered noise: bursts for hits, booms with a falling thump for explosions, whooshes
        // that swell and fade for things flying past.
        float c0 = look.number("cutoff", 3000.f), c1 = look.number("cutoffTo", c0);
        for (std::size_t i = 0; i < out.size(); ++i) {
            float t = static_cast<float>(i) / kRate;
            float u = t / length;
            float cutoff = c0 * std::pow(c1 / c0, u);
            float n = lp.step(noise.next(), cutoff);
            float env = kind == "whoosh" ? std::sin(3.14159f * u) * std::sin(3.14159f * u)
                                         : envelope(t, length, 0.002f, kind == "boom" ? 4.f : 8.f);
            float v = n * env;
            if (kind == "boom") {
                // The thump drops two octaves over the sound, from 440 to 110 Hz with the default
                // freq.
                phase += (f0 * std::pow(0.25f, u)) / kRate;
                v = 0.6f * v + std::sin(kTau * phase) * envelope(t, length, 0.002f, 5.f);
            }
            out[i] = v;
        }
    } else if (kind == "wobble") {
        // A tone whose pitch swings at `rate` Hz: the pac-man's chomp, the spider's crawl, the
        // black hole's hum.
        float rate = look.number("rate", 8.f), depth = look.number("depth", 0.3f);
        for (std::size_t i = 0; i < out.size(); ++i) {
            float t = static_cast<float>(i) / kRate;
            // Depth is a fraction of f0: 440 Hz with 0.3 swings between 308 and 572 Hz.
            float f = f0 * (1.f + depth * std::sin(kTau * rate * t));
            phase += f / kRate;
            float u = t / length;
            // Fades in over the first thirtieth and out over the last tenth, to avoid clicks at
            // the ends.
            out[i] = wave(shape, phase) * std::min(1.f, u * 30.f) * std::min(1.f, (1.f - u) * 10.f);
        }
    } else if (kind == "ping") {
        // Inharmonic partials ringing out: blades and metal.
        const float partials[] = {1.f, 2.76f, 5.4f, 8.93f};
        for (std::size_t i = 0; i < out.size(); ++i) {
            float t = static_cast<float>(i) / kRate;
            float v = 0.f;
            for (int k = 0; k < 4; ++k)
                v += std::sin(kTau * f0 * partials[k] * t) * envelope(t, length, 0.001f, 5.f + 3.f * k) / (1.f + k);
            out[i] = v;
        }
    } else {
        error = "unknown sound kind \"" + kind + "\"";
        return false;
    }
    // Gain is the final peak, not a multiplier, so raising one layer inside a kind changes the
    // balance and not the loudest sample.
    normalise(out, look.number("gain", 0.7f));
    return true;
}

// The seed goes unused, and the "gain" scaling in effect() is not applied on this path.
bool SoundSynth::music(const Look& look, uint32_t, std::vector<float>& out, std::string& error) {
    return MusicComposer::compose(look, out, error);
}

}  // namespace assetgen
