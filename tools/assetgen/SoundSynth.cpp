#include "tools/assetgen/SoundSynth.h"

#include "tools/assetgen/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace assetgen {

namespace {

constexpr float kTau = 6.2831853f;
constexpr float kRate = static_cast<float>(WavWriter::kSampleRate);

uint32_t hashName(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h ? h : 1u;
}

// A small deterministic noise source (xorshift).
struct Noise {
    uint32_t state;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.f - 1.f;
    }
};

float midiToHz(float note) { return 440.f * std::pow(2.f, (note - 69.f) / 12.f); }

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
    float tail = std::clamp(1.f - t / length, 0.f, 1.f);
    return std::exp(-sharpness * (t - attack) / length) * std::min(1.f, tail * 20.f);
}

void normalise(std::vector<float>& s, float peak) {
    float m = 0.f;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0.f)
        for (float& v : s) v *= peak / m;
}

// One-pole low-pass filter state.
struct LowPass {
    float y = 0.f;
    float step(float x, float cutoffHz) {
        float a = 1.f - std::exp(-kTau * cutoffHz / kRate);
        y += a * (x - y);
        return y;
    }
};

}  // namespace

std::size_t SoundSynth::requestedLength(const Look& look) {
    if (look.keyword() == "music") return static_cast<std::size_t>(std::lround(look.number("seconds", 16.f) * kRate));
    return static_cast<std::size_t>(std::lround(look.number("ms", 200.f) * kRate / 1000.f));
}

bool SoundSynth::render(const std::string& name, const Look& look, std::vector<float>& samples, std::string& error) {
    uint32_t seed = hashName(name);
    samples.assign(requestedLength(look), 0.f);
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
            float u = t / length;
            float f = kind == "chirp" && look.text("shape") == "updown" ? f0 + (f1 - f0) * std::sin(3.14159f * u)
                                                                         : f0 * std::pow(f1 / f0, u);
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
        std::size_t each = out.size() / notes.size();
        for (std::size_t n = 0; n < notes.size(); ++n) {
            float f = midiToHz(notes[n]);
            float noteLength = static_cast<float>(out.size() - n * each) / kRate;
            for (std::size_t i = n * each; i < out.size(); ++i) {
                float t = static_cast<float>(i - n * each) / kRate;
                out[i] += (wave(shape, f * t) + 0.3f * wave("sine", 2.f * f * t)) * envelope(t, noteLength, 0.003f, 7.f);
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
            float f = f0 * (1.f + depth * std::sin(kTau * rate * t));
            phase += f / kRate;
            float u = t / length;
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
    normalise(out, look.number("gain", 0.7f));
    return true;
}

bool SoundSynth::music(const Look& look, uint32_t seed, std::vector<float>& out, std::string& error) {
    // Eight bars of four beats fill the requested length exactly, so the track loops without a
    // seam: every note ends inside the loop.
    const int tune = look.integer("tune", 1);
    if (tune < 1 || tune > 4) {
        error = "tunes are numbered 1 to 4";
        return false;
    }
    struct Tune {
        int key;           // MIDI note of the tonic
        int chords[8];     // scale degree of each bar's chord (0 = tonic)
        bool minor;        // minor scale
    };
    static const Tune tunes[4] = {
        {57, {0, 5, 3, 4, 0, 5, 3, 4}, true},    // driving A minor
        {60, {0, 5, 3, 4, 0, 3, 4, 4}, false},   // bright C major
        {62, {0, 0, 5, 5, 3, 3, 4, 4}, true},    // brooding D minor
        {55, {0, 3, 0, 4, 5, 3, 4, 0}, false},   // marching G major
    };
    const Tune& t = tunes[tune - 1];
    static const int majorScale[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int minorScale[7] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = t.minor ? minorScale : majorScale;
    auto degree = [&](int d) { return t.key + scale[((d % 7) + 7) % 7] + 12 * (d >= 0 ? d / 7 : (d - 6) / 7); };

    const std::size_t total = out.size();
    const double beat = static_cast<double>(total) / 32.0;  // samples per beat
    Noise noise{seed};
    auto addNote = [&](double start, double len, float hz, float gain, const char* shape, float sharp) {
        std::size_t s0 = static_cast<std::size_t>(start), s1 = std::min(total, static_cast<std::size_t>(start + len));
        float lengthS = static_cast<float>(s1 - s0) / kRate;
        for (std::size_t i = s0; i < s1; ++i) {
            float tt = static_cast<float>(i - s0) / kRate;
            out[i] += gain * wave(shape, hz * tt) * envelope(tt, lengthS, 0.005f, sharp);
        }
    };
    for (int bar = 0; bar < 8; ++bar) {
        int root = t.chords[bar];
        double barStart = bar * 4 * beat;
        // bass: root on every beat, an octave jump on the off-beats
        for (int b = 0; b < 4; ++b) {
            float hz = midiToHz(static_cast<float>(degree(root) - 24 + (b % 2 ? 12 : 0)));
            addNote(barStart + b * beat, beat * 0.9, hz, 0.35f, "triangle", 3.f);
        }
        // pad: the triad held through the bar
        for (int k = 0; k < 3; ++k)
            addNote(barStart, 4 * beat * 0.98, midiToHz(static_cast<float>(degree(root + 2 * k) - 12)), 0.07f, "saw",
                    1.f);
        // lead: eighth notes walking over the chord tones, a rest now and then
        for (int e = 0; e < 8; ++e) {
            uint32_t r = static_cast<uint32_t>(noise.next() * 1000.f + 1000.f);
            if (e % 4 == 3 && r % 3 == 0) continue;
            int step = static_cast<int>(r % 5);
            int tone = root + (step < 3 ? 2 * step : step + 1);
            addNote(barStart + e * beat * 0.5, beat * 0.45, midiToHz(static_cast<float>(degree(tone) + 12)), 0.16f,
                    "pulse", 4.f);
        }
        // drums: kick on 1 and 3, snare on 2 and 4, hats on the eighths
        for (int e = 0; e < 8; ++e) {
            std::size_t s0 = static_cast<std::size_t>(barStart + e * beat * 0.5);
            bool kick = e % 4 == 0, snare = e % 4 == 2;
            std::size_t len = static_cast<std::size_t>(beat * (kick || snare ? 0.45 : 0.12));
            LowPass lp;
            float phase = 0.f;
            for (std::size_t i = s0; i < std::min(total, s0 + len); ++i) {
                float tt = static_cast<float>(i - s0) / kRate;
                float lenS = static_cast<float>(len) / kRate;
                float n = noise.next();
                if (kick) {
                    phase += (120.f * std::exp(-tt * 25.f) + 45.f) / kRate;
                    out[i] += 0.5f * std::sin(kTau * phase) * envelope(tt, lenS, 0.001f, 4.f);
                } else if (snare) {
                    out[i] += 0.22f * lp.step(n, 4000.f) * envelope(tt, lenS, 0.001f, 6.f);
                } else {
                    out[i] += 0.06f * (n - lp.step(n, 6000.f)) * envelope(tt, lenS, 0.001f, 5.f);
                }
            }
        }
    }
    normalise(out, 0.6f);
    return true;
}

}  // namespace assetgen
