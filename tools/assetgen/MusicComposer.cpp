#include "tools/assetgen/MusicComposer.h"

#include "tools/assetgen/WavWriter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace assetgen {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kRate = WavWriter::kSampleRate;

enum class Shape { Sine, Triangle, Square, Pulse, Saw };

enum class Groove {
    Driving,    // four on the floor, open hats on the off-beats
    Breakbeat,  // syncopated kicks, snare on 2 and 4
    HalfTime,   // one heavy snare a bar, rolling hats
    March,      // snare rolls and a kick on every beat
};

// One tune's character. Chords are scale degrees (0 = tonic) of each of a section's eight bars;
// the form is a string of sections: I intro and O outro (four bars), A and B the two themes, C the
// bridge, D the breakdown (eight bars each).
struct Tune {
    int key;               // MIDI note of the tonic
    bool minor;            // natural minor instead of major
    Shape lead;            // the melody's voice
    Shape counter;         // the second theme's voice
    Groove groove;         // how the drums play
    std::array<int, 8> chordsA, chordsB, chordsC, chordsD;
    const char* form;
    uint32_t seed;         // draws the motifs
};

const Tune kTunes[4] = {
    // driving A minor, 132 bpm over 88 bars
    {57, true, Shape::Pulse, Shape::Square, Groove::Driving,
     {0, 5, 2, 6, 0, 5, 3, 4}, {3, 4, 0, 5, 3, 4, 6, 4}, {5, 3, 0, 4, 5, 3, 1, 4}, {0, 0, 5, 5, 3, 3, 4, 4},
     "IAABCABDCABO", 0x51a7c3u},
    // bright C major, 120 bpm over 80 bars
    {60, false, Shape::Square, Shape::Triangle, Groove::Breakbeat,
     {0, 4, 5, 3, 0, 4, 3, 4}, {5, 3, 0, 4, 5, 3, 1, 4}, {3, 4, 2, 5, 3, 4, 5, 4}, {0, 3, 0, 3, 5, 3, 4, 4},
     "IAABACDBABO", 0x2b9e11u},
    // brooding D minor, 96 bpm over 64 bars
    {50, true, Shape::Saw, Shape::Pulse, Groove::HalfTime,
     {0, 0, 5, 5, 3, 3, 4, 4}, {5, 6, 0, 0, 5, 6, 4, 4}, {3, 2, 5, 0, 3, 2, 1, 4}, {0, 5, 0, 5, 3, 4, 3, 4},
     "IABACDBAO", 0x7c0f45u},
    // marching G major, 144 bpm over 96 bars
    {55, false, Shape::Triangle, Shape::Pulse, Groove::March,
     {0, 3, 0, 4, 5, 3, 4, 0}, {3, 0, 3, 4, 5, 1, 4, 4}, {5, 2, 3, 0, 5, 2, 1, 4}, {0, 4, 5, 3, 0, 4, 3, 4},
     "IAABCADBCABAO", 0xe3d2a9u},
};

int sectionBars(char s) { return s == 'I' || s == 'O' ? 4 : 8; }

// A small deterministic generator (xorshift), seeded per tune.
struct Dice {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    double unit() { return (next() & 0xffffff) / 16777216.0; }
};

double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

double wave(Shape shape, double p) {
    p -= std::floor(p);
    switch (shape) {
        case Shape::Square: return p < 0.5 ? 0.7 : -0.7;
        case Shape::Pulse: return p < 0.25 ? 0.7 : -0.7;
        case Shape::Triangle: return 4.0 * std::fabs(p - 0.5) - 1.0;
        case Shape::Saw: return 2.0 * p - 1.0;
        default: return std::sin(kTau * p);
    }
}

// A note of a melody: when it starts and how long it lasts, in eighths of its phrase, and its
// pitch in scale steps above the tonic.
struct Note {
    int at;
    int length;
    int step;
};

// A motif: two bars of rhythm and a contour in scale steps above the bar's chord root.
struct Motif {
    std::vector<Note> notes;
};

// Rhythms a motif can take (onsets and lengths in eighths over two bars), from busy to calm.
const std::vector<std::vector<std::pair<int, int>>> kRhythms = {
    {{0, 2}, {2, 1}, {3, 1}, {4, 2}, {6, 2}, {8, 3}, {11, 1}, {12, 4}},
    {{0, 1}, {1, 1}, {2, 2}, {4, 1}, {5, 1}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}},
    {{0, 3}, {3, 1}, {4, 2}, {6, 2}, {8, 3}, {11, 3}, {14, 2}},
    {{0, 2}, {2, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 4}, {12, 2}, {14, 2}},
    {{0, 4}, {4, 2}, {6, 2}, {8, 4}, {12, 4}},
};

Motif drawMotif(Dice& dice, int rhythm) {
    Motif m;
    int step = 2 * dice.below(3);  // starts on a chord tone
    for (auto [at, length] : kRhythms[static_cast<std::size_t>(rhythm)]) {
        m.notes.push_back({at, length, step});
        // strong beats lean back towards chord tones, weak ones move by step
        int move = dice.below(5) - 2;
        if (move == 0) move = dice.below(2) ? 1 : -1;
        step = std::clamp(step + move, -2, 7);
        if ((at + length) % 4 == 0 && step % 2) step += step > 3 ? -1 : 1;
    }
    return m;
}

// Eight bars of melody over a section's chords: the motif, its answer on the next chords with a
// new ending, the motif turned upside down, and a cadence that comes home to the tonic. `variant`
// decorates a theme heard again (passing notes, a higher octave) so no repeat is exact.
std::vector<Note> phrase(const Motif& motif, const std::array<int, 8>& chords, int variant, Dice& dice) {
    std::vector<Note> out;
    for (int pair = 0; pair < 3; ++pair) {
        for (std::size_t i = 0; i < motif.notes.size(); ++i) {
            Note n = motif.notes[i];
            int bar = pair * 2 + n.at / 8;
            int root = chords[static_cast<std::size_t>(bar)];
            int step = n.step;
            if (pair == 1 && i + 2 >= motif.notes.size()) step = 2 * dice.below(3);  // the answer ends anew
            if (pair == 2) step = 4 - step;                                            // the inversion
            n.at += pair * 16;
            n.step = root + step + (variant >= 2 ? 7 : 0);
            if (variant >= 1 && n.length >= 2 && dice.below(3) == 0) {  // a passing note
                Note pass{n.at + n.length - 1, 1, n.step + (dice.below(2) ? 1 : -1)};
                n.length -= 1;
                out.push_back(n);
                out.push_back(pass);
                continue;
            }
            out.push_back(n);
        }
    }
    // the cadence: chord tones of the seventh bar, then the tonic held
    int c6 = chords[6], c7 = chords[7];
    int top = variant >= 2 ? 7 : 0;
    out.push_back({48, 2, c6 + 4 + top});
    out.push_back({50, 2, c6 + 2 + top});
    out.push_back({52, 2, c7 + 1 + top});
    out.push_back({54, 2, c7 + top});
    out.push_back({56, 8, (c7 == 4 ? 7 : 0) + top});
    return out;
}

// The whole track as it is being written: every voice adds into one buffer.
class Score {
public:
    Score(std::vector<float>& out, const Tune& tune, double beat) : out_(out), tune_(tune), beat_(beat) {}

    double beat() const { return beat_; }

    int pitch(int step) const {
        static const int major[7] = {0, 2, 4, 5, 7, 9, 11};
        static const int minor[7] = {0, 2, 3, 5, 7, 8, 10};
        const int* scale = tune_.minor ? minor : major;
        int octave = step >= 0 ? step / 7 : (step - 6) / 7;
        return tune_.key + scale[((step % 7) + 7) % 7] + 12 * octave;
    }

    // A pitched note: attack, decay to a sustain level, and a release that ends it silently.
    void tone(double start, double seconds, double midi, Shape shape, double gain, double decay, double sustain,
              double vibrato = 0.0) {
        std::size_t s0 = static_cast<std::size_t>(start * kRate);
        std::size_t s1 = std::min(out_.size(), s0 + static_cast<std::size_t>(seconds * kRate));
        if (s0 >= s1) return;
        const double hz = midiToHz(midi), release = std::min(0.03, seconds * 0.3);
        double phase = 0.0;
        for (std::size_t i = s0; i < s1; ++i) {
            double t = (i - s0) / kRate;
            double left = seconds - t;
            double env = std::min(1.0, t / 0.006) * (sustain + (1.0 - sustain) * std::exp(-t * decay)) *
                         std::min(1.0, left / release);
            double bend = vibrato > 0.0 && t > 0.18 ? 1.0 + vibrato * std::sin(kTau * 5.5 * t) : 1.0;
            phase += hz * bend / kRate;
            out_[i] += static_cast<float>(gain * env * wave(shape, phase));
        }
    }

    // Drums, synthesised: a falling sine for the kick, filtered noise for snare and hats.
    void kick(double start, double gain) {
        std::size_t s0 = static_cast<std::size_t>(start * kRate);
        std::size_t s1 = std::min(out_.size(), s0 + static_cast<std::size_t>(0.28 * kRate));
        double phase = 0.0;
        for (std::size_t i = s0; i < s1; ++i) {
            double t = (i - s0) / kRate;
            phase += (48.0 + 110.0 * std::exp(-t * 28.0)) / kRate;
            out_[i] += static_cast<float>(gain * std::sin(kTau * phase) * std::exp(-t * 9.0));
        }
    }
    void snare(double start, double gain) {
        std::size_t s0 = static_cast<std::size_t>(start * kRate);
        std::size_t s1 = std::min(out_.size(), s0 + static_cast<std::size_t>(0.2 * kRate));
        double low = 0.0, phase = 0.0;
        for (std::size_t i = s0; i < s1; ++i) {
            double t = (i - s0) / kRate;
            double n = noise();
            low += 0.35 * (n - low);
            phase += 185.0 / kRate;
            out_[i] += static_cast<float>(gain * (0.8 * low + 0.35 * std::sin(kTau * phase)) * std::exp(-t * 22.0));
        }
    }
    void hat(double start, double gain, bool open) {
        std::size_t s0 = static_cast<std::size_t>(start * kRate);
        std::size_t s1 = std::min(out_.size(), s0 + static_cast<std::size_t>((open ? 0.16 : 0.05) * kRate));
        double low = 0.0;
        for (std::size_t i = s0; i < s1; ++i) {
            double t = (i - s0) / kRate;
            double n = noise();
            low += 0.6 * (n - low);
            out_[i] += static_cast<float>(gain * (n - low) * std::exp(-t * (open ? 18.0 : 70.0)));
        }
    }

    // The finished mix: a soft limiter, then the level every track shares.
    void master() {
        float peak = 0.f;
        for (float& v : out_) {
            v = static_cast<float>(std::tanh(1.4 * v));
            peak = std::max(peak, std::fabs(v));
        }
        if (peak > 0.f)
            for (float& v : out_) v *= 0.7f / peak;
    }

private:
    double noise() { return (dice_.next() & 0xffff) / 32768.0 - 1.0; }

    std::vector<float>& out_;
    const Tune& tune_;
    double beat_;
    Dice dice_{0x9e3779b9u};
};

// ---------------------------------------------------------------- the parts of a section

void drums(Score& s, const Tune& t, double start, int bars, char section, bool fill) {
    const double b = s.beat();
    const bool sparse = section == 'D' || section == 'I';
    for (int bar = 0; bar < bars; ++bar) {
        double at = start + bar * 4 * b;
        bool lastBar = fill && bar == bars - 1;
        for (int e = 0; e < 8; ++e) {
            double x = at + e * b * 0.5;
            if (section == 'D') {
                if (e % 4 == 0 && bar % 2 == 1) s.kick(x, 0.35);
                if (e % 2 == 1) s.hat(x, 0.05, false);
                continue;
            }
            if (section == 'I' && bar < 2) {
                s.hat(x, 0.05 + 0.02 * bar, e % 2 == 1);
                continue;
            }
            switch (t.groove) {
                case Groove::Driving:
                    if (e % 2 == 0) s.kick(x, 0.55);
                    if (e == 2 || e == 6) s.snare(x, 0.32);
                    s.hat(x, e % 2 ? 0.09 : 0.05, e % 2 == 1);
                    break;
                case Groove::Breakbeat:
                    if (e == 0 || e == 3 || e == 5) s.kick(x, 0.55);
                    if (e == 2 || e == 6) s.snare(x, 0.34);
                    s.hat(x, 0.06, e == 7);
                    if (e % 2) s.hat(x + b * 0.25, 0.035, false);
                    break;
                case Groove::HalfTime:
                    if (e == 0 || (e == 5 && bar % 2)) s.kick(x, 0.6);
                    if (e == 4) s.snare(x, 0.4);
                    s.hat(x, 0.045, false);
                    s.hat(x + b * 0.25, 0.03, false);
                    break;
                case Groove::March:
                    if (e % 2 == 0) s.kick(x, 0.45);
                    if (e % 4 == 2) s.snare(x, 0.3);
                    if (e == 7) s.snare(x + b * 0.25, 0.16);
                    s.hat(x, 0.05, false);
                    break;
            }
            if (lastBar && e >= 4 && !sparse) {  // a roll into the next section
                s.snare(x, 0.16 + 0.04 * (e - 4));
                s.snare(x + b * 0.25, 0.14 + 0.04 * (e - 4));
            }
        }
    }
}

void bass(Score& s, const Tune& t, double start, const std::array<int, 8>& chords, int bars, char section) {
    const double b = s.beat();
    for (int bar = 0; bar < bars; ++bar) {
        int root = chords[static_cast<std::size_t>(bar)];
        double at = start + bar * 4 * b;
        int low = s.pitch(root) - 24;
        if (section == 'D' || section == 'I') {
            s.tone(at, 4 * b * 0.95, low, Shape::Triangle, 0.32, 1.0, 0.5);
            continue;
        }
        if (section == 'C' || t.groove == Groove::HalfTime) {  // long notes with a pickup
            s.tone(at, 3 * b * 0.95, low, Shape::Triangle, 0.36, 1.5, 0.6);
            s.tone(at + 3 * b, b * 0.9, s.pitch(root + 4) - 24, Shape::Triangle, 0.3, 3.0, 0.4);
        } else if (section == 'B' || t.groove == Groove::March) {  // walking quarters
            const int walk[4] = {0, 2, 4, 5};
            for (int q = 0; q < 4; ++q)
                s.tone(at + q * b, b * 0.85, s.pitch(root + walk[q]) - 24, Shape::Triangle, 0.34, 3.0, 0.35);
        } else {  // pumping eighths with an octave on the off-beats
            for (int e = 0; e < 8; ++e)
                s.tone(at + e * b * 0.5, b * 0.42, low + (e % 2 ? 12 : 0), Shape::Triangle, 0.34, 5.0, 0.25);
        }
    }
}

void harmony(Score& s, double start, const std::array<int, 8>& chords, int bars, char section) {
    const double b = s.beat();
    for (int bar = 0; bar < bars; ++bar) {
        int root = chords[static_cast<std::size_t>(bar)];
        double at = start + bar * 4 * b;
        // a pad holding the triad
        for (int k = 0; k < 3; ++k)
            s.tone(at, 4 * b * 0.98, s.pitch(root + 2 * k) - 12, Shape::Saw, section == 'D' ? 0.05 : 0.035, 0.6, 0.7);
        // an arpeggio in the bridge, the breakdown and the second theme
        if (section == 'B' || section == 'C' || section == 'D' || (section == 'I' && bar >= 2)) {
            const int order[8] = {0, 2, 4, 7, 4, 2, 0, 2};
            for (int e = 0; e < 16; ++e)
                s.tone(at + e * b * 0.25, b * 0.22, s.pitch(root + order[e % 8]), Shape::Pulse,
                       section == 'D' ? 0.07 : 0.045, 12.0, 0.1);
        }
    }
}

void melody(Score& s, double start, const std::vector<Note>& notes, Shape shape, double gain, int octave,
            double stretch) {
    const double eighth = s.beat() * 0.5 * stretch;
    for (const Note& n : notes) {
        double at = start + n.at * eighth, len = n.length * eighth;
        s.tone(at, len * 0.92, s.pitch(n.step) + 12 * octave, shape, gain, 2.0, 0.55, 0.006);
        // an echo a dotted eighth later, quieter: the lead gets room around it
        s.tone(at + eighth * 1.5, len * 0.8, s.pitch(n.step) + 12 * octave, shape, gain * 0.28, 3.0, 0.4, 0.006);
    }
}

}  // namespace

int MusicComposer::bars(int tune) {
    if (tune < 1 || tune > 4) return 0;
    int total = 0;
    for (const char* c = kTunes[tune - 1].form; *c; ++c) total += sectionBars(*c);
    return total;
}

bool MusicComposer::compose(const Look& look, std::vector<float>& out, std::string& error) {
    const int number = look.integer("tune", 1);
    if (number < 1 || number > 4) {
        error = "tunes are numbered 1 to 4";
        return false;
    }
    const Tune& t = kTunes[number - 1];
    // The form fills the requested length; the last beat is left for the final chord to ring out.
    const double beat = out.size() / kRate / (bars(number) * 4 + 1);
    Score score(out, t, beat);
    Dice dice{t.seed};
    const Motif themeA = drawMotif(dice, dice.below(2));
    const Motif themeB = drawMotif(dice, 2 + dice.below(2));
    const Motif bridge = drawMotif(dice, dice.below(5));

    int heardA = 0, heardB = 0, heardC = 0;
    double at = 0.0;
    for (const char* c = t.form; *c; ++c) {
        const char section = *c;
        const int n = sectionBars(section);
        const bool fill = c[1] != '\0' && c[1] != 'O';
        switch (section) {
            case 'I':
                harmony(score, at, t.chordsD, n, 'I');
                bass(score, t, at, t.chordsD, n, 'I');
                drums(score, t, at, n, 'I', true);
                break;
            case 'A':
                harmony(score, at, t.chordsA, n, 'A');
                bass(score, t, at, t.chordsA, n, 'A');
                drums(score, t, at, n, 'A', fill);
                melody(score, at, phrase(themeA, t.chordsA, std::min(heardA, 2), dice), t.lead, 0.2, 1, 1.0);
                ++heardA;
                break;
            case 'B':
                harmony(score, at, t.chordsB, n, 'B');
                bass(score, t, at, t.chordsB, n, 'B');
                drums(score, t, at, n, 'B', fill);
                melody(score, at, phrase(themeB, t.chordsB, heardB, dice), t.counter, 0.17, heardB ? 1 : 0, 1.0);
                ++heardB;
                break;
            case 'C':
                harmony(score, at, t.chordsC, n, 'C');
                bass(score, t, at, t.chordsC, n, 'C');
                drums(score, t, at, n, 'C', fill);
                melody(score, at, phrase(bridge, t.chordsC, 2 * heardC, dice), t.lead, 0.17, 1, 1.0);
                ++heardC;
                break;
            case 'D': {
                harmony(score, at, t.chordsD, n, 'D');
                bass(score, t, at, t.chordsD, n, 'D');
                drums(score, t, at, n, 'D', true);
                // the first theme's opening, slowed to half speed, over the breakdown
                std::vector<Note> half = phrase(themeA, t.chordsD, 0, dice);
                half.erase(std::remove_if(half.begin(), half.end(), [](const Note& x) { return x.at >= 32; }),
                           half.end());
                melody(score, at, half, Shape::Triangle, 0.2, 1, 2.0);
                break;
            }
            case 'O': {
                // the first theme's cadence once more, then the tonic held to the end
                std::array<int, 8> home = t.chordsA;
                harmony(score, at, home, n - 1, 'A');
                bass(score, t, at, home, n - 1, 'A');
                drums(score, t, at, n - 1, 'A', false);
                std::vector<Note> tail = phrase(themeA, home, 0, dice);
                std::vector<Note> ending;
                for (Note x : tail)
                    if (x.at >= 32 && x.at < 56) ending.push_back({x.at - 32, x.length, x.step});
                melody(score, at, ending, t.lead, 0.2, 1, 1.0);
                double last = at + (n - 1) * 4 * beat;
                double ring = out.size() / kRate - last;
                score.kick(last, 0.6);
                for (int k = 0; k < 3; ++k) score.tone(last, ring, score.pitch(2 * k) - 12, Shape::Saw, 0.06, 0.8, 0.3);
                score.tone(last, ring, score.pitch(0) - 24, Shape::Triangle, 0.4, 0.8, 0.3);
                score.tone(last, ring, score.pitch(7), t.lead, 0.16, 1.2, 0.2);
                break;
            }
            default: break;
        }
        at += n * 4 * beat;
    }
    score.master();
    return true;
}

}  // namespace assetgen
