// Small sound-synthesis kit for the generated effects: a mono float buffer, oscillators,
// noise, filters, envelopes, a plucked string, bubbles, a reverb and loop making.
#pragma once

#include "content/lib/Rng.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace content::dsp {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// One mono sound: samples in [-1, 1] at a rate.
struct Sound {
    int rate = 22050;
    std::vector<float> x;

    Sound() = default;
    Sound(int sampleRate, double seconds) : rate(sampleRate), x(size_t(seconds * sampleRate + 0.5), 0.0f) {}

    size_t Size() const { return x.size(); }
    double Seconds() const { return double(x.size()) / rate; }
    size_t Index(double t) const { return t <= 0 ? 0 : size_t(t * rate + 0.5); }
    // Adds `other` (same rate) starting at time t, scaled; grows nothing: the tail is cut.
    void Mix(const Sound& other, double t, double gain = 1.0);
    // As Mix, but what runs past the end wraps to the start (for loops).
    void MixWrapped(const Sound& other, double t, double gain = 1.0);
    void Gain(double g);
    float Peak() const;
    double Rms() const;
    // Scales to the given peak (a silent sound stays silent).
    void Normalize(double peak);
    void FadeIn(double seconds);
    void FadeOut(double seconds);
};

// Phase accumulator in [0, 1).
struct Phasor {
    double phase = 0.0;
    double Next(double freq, int rate) {
        double p = phase;
        phase += freq / rate;
        phase -= std::floor(phase);
        return p;
    }
};

inline double SinOf(double phase) { return std::sin(kTwoPi * phase); }

// Band-limited harmonic tone: harmonics 1..n (below ~0.45 rate) with amplitudes from `amp`.
struct Harmonics {
    Phasor ph;
    // amp[k - 1] is the level of harmonic k; harmonics at or above 0.45 rate are left out.
    double Next(double freq, int rate, const double* amp, int count) {
        double p = ph.Next(freq, rate);
        double s = 0.0;
        double limit = 0.45 * rate;
        for (int k = 1; k <= count; ++k) {
            if (freq * k >= limit) break;
            s += amp[k - 1] * std::sin(kTwoPi * p * k);
        }
        return s;
    }
};

// Paul Kellet's economy pink noise filter over white noise.
struct PinkNoise {
    double b0 = 0, b1 = 0, b2 = 0;
    float Next(Rng& rng) {
        double w = rng.Bipolar();
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        return float((b0 + b1 + b2 + w * 0.1848) * 0.2);
    }
};

// Leaky integrated white noise (red/brown).
struct BrownNoise {
    double y = 0;
    float Next(Rng& rng) {
        y = 0.997 * y + 0.06 * rng.Bipolar();
        return float(y * 0.9);
    }
};

// One-pole low-pass (Process) with the matching high-pass (ProcessHigh).
struct OnePole {
    double a = 0, z = 0;
    void SetCutoff(double hz, int rate) { a = 1.0 - std::exp(-kTwoPi * hz / rate); }
    double Process(double in) { return z += a * (in - z); }
    double ProcessHigh(double in) { return in - Process(in); }
};

// State-variable filter (topology-preserving form): stable under per-sample cutoff changes.
struct Svf {
    double ic1 = 0, ic2 = 0;
    double lp = 0, bp = 0, hp = 0;
    void Process(double in, double hz, double q, int rate) {
        if (hz > 0.49 * rate) hz = 0.49 * rate;
        if (hz < 1.0) hz = 1.0;
        double g = std::tan(kPi * hz / rate);
        double k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        double v3 = in - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = in - k * v1 - v2;
    }
    // Band-pass normalised to unit gain at the centre.
    double BandNorm(double q) const { return bp / q; }
};

// Biquad (RBJ cookbook) for fixed filters.
struct Biquad {
    enum Type { LowPass, HighPass, BandPass, Peak };
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Set(Type type, double hz, double q, int rate, double gainDb = 0.0);
    double Process(double in) {
        double y = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Piecewise-linear curve through (time, value) points; held flat outside them.
struct Curve {
    struct Point {
        double t, v;
    };
    std::vector<Point> pts;
    Curve() = default;
    Curve(std::initializer_list<Point> p) : pts(p) {}
    double operator()(double t) const;
};

// Attack then exponential decay (time constant tau), 0 before t = 0.
inline double AttackDecay(double t, double attack, double tau) {
    if (t < 0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

// Smooth bump: 0 at t <= 0 and t >= len, 1 at the middle (raised cosine).
inline double Bump(double t, double len) {
    if (t <= 0 || t >= len) return 0.0;
    return 0.5 - 0.5 * std::cos(kTwoPi * t / len);
}

// White noise.
Sound Noise(int rate, double seconds, Rng& rng);

// Plucked string by additive partials: pitch glides from freq*(1+bend) to freq with time
// constant bendTau; each partial decays faster the higher it is.
struct PluckParams {
    double freq = 110;
    double seconds = 1.0;
    double decay = 0.5;        // time constant of the fundamental, seconds
    double brightness = 1.0;   // higher keeps more upper partials
    double position = 0.18;    // pluck point along the string (0..0.5)
    double bend = 0.0;         // starting pitch offset (fraction)
    double bendTau = 0.05;
    double inharmonic = 0.0;   // stretch of the partials
    int partials = 24;
    double vibratoHz = 0.0, vibratoDepth = 0.0;
};
Sound Pluck(int rate, const PluckParams& p);

// Adds one bubble (a rising, decaying sine) to s at time t.
void AddBubble(Sound& s, double t, double freq, double amp, double tau, double rise);
// Adds `count` bubbles at random times in [t0, t1), frequencies log-uniform in [f0, f1].
void AddBubbles(Sound& s, Rng& rng, int count, double t0, double t1, double f0, double f1, double amp,
                bool wrap = false);

// Damped sinusoid impulse ("knock") at time t.
void AddKnock(Sound& s, double t, double freq, double amp, double tau, bool wrap = false);

// A short click: a few samples of noise through a resonance.
void AddClick(Sound& s, Rng& rng, double t, double freq, double q, double amp, double tau, bool wrap = false);

// Mono reverb (eight damped combs, four all-passes); wet is the level of the tail, size scales the
// delays, damp darkens it. The dry sound is kept.
void Reverb(Sound& s, double wet, double size, double damp);

// Whole-buffer filters.
void LowPass(Sound& s, double hz, double q = 0.707);
void HighPass(Sound& s, double hz, double q = 0.707);

// Makes the last `crossfade` seconds fade into the start, then cuts them: the result plays
// seamlessly in a loop. The sound must be longer than the crossfade.
void MakeLoop(Sound& s, double crossfade);

// Gentle saturation.
void SoftClip(Sound& s, double drive);

// 16-bit samples, rounded and clamped.
std::vector<int16_t> ToPcm16(const Sound& s);

} // namespace content::dsp
