/*
 * Renders the layered building blocks that the finished effects share: thumps, breaths,
 * heartbeats, splashes, struck rods and swishes. Noise and gliding tones are rendered into a
 * temporary buffer at the target's rate, shaped there and then mixed in at the given time, so
 * filters start from rest and pieces can overlap. Whatever runs past the target's end is cut,
 * except in a wrapped swish. Random draws come from the caller's generator in sequence, so adding
 * or reordering draws changes every later sound made from it.
 */
#include "content/lib/audio/Effects.h"

#include <algorithm>

namespace content::fx {

using namespace dsp;

void AddThump(Sound& s, double t, double f0, double f1, double glide, double amp, double attack, double tau) {
    // Seven time constants bring the decay down to about 0.001 of its peak, so the buffer's end
    // makes no audible step.
    Sound b(s.rate, attack + tau * 7.0);
    Phasor ph;
    for (size_t i = 0; i < b.Size(); ++i) {
        double u = double(i) / s.rate;
        double f = f1 + (f0 - f1) * std::exp(-u / glide);
        b.x[i] = float(amp * AttackDecay(u, attack, tau) * SinOf(ph.Next(f, s.rate)));
    }
    s.Mix(b, t);
}

void AddBreath(Sound& s, Rng& rng, double t0, double len, bool inhale, double amp) {
    struct Formant {
        double hz, q, gain;
    };
    static const Formant kExhale[3] = {{450, 4, 1.0}, {1300, 5, 0.7}, {2600, 6, 0.4}};
    static const Formant kInhale[3] = {{900, 3, 0.8}, {2200, 4, 0.8}, {4200, 3, 0.6}};
    const Formant* fm = inhale ? kInhale : kExhale;
    // Exhale: quick onset, long fall; inhale: swells to its end and stops short.
    Curve env = inhale ? Curve{{0, 0}, {len * 0.15, 0.35}, {len * 0.8, 1.0}, {len, 0}}
                       : Curve{{0, 0}, {len * 0.08, 1.0}, {len * 0.45, 0.75}, {len, 0}};
    Sound b(s.rate, len);
    Biquad bp[3];
    for (int k = 0; k < 3; ++k) bp[k].Set(Biquad::BandPass, fm[k].hz * rng.Range(0.95, 1.05), fm[k].q, s.rate);
    OnePole hiss;
    hiss.SetCutoff(3000, s.rate);
    Biquad top;
    top.Set(Biquad::LowPass, inhale ? 7000 : 4500, 0.707, s.rate);
    for (size_t i = 0; i < b.Size(); ++i) {
        double u = double(i) / s.rate;
        double n = rng.Bipolar();
        double v = 0;
        for (int k = 0; k < 3; ++k) v += bp[k].Process(n) * fm[k].gain;
        v = top.Process(v * 1.6 + hiss.ProcessHigh(n) * (inhale ? 0.25 : 0.08));
        // Raises the envelope to the power 1.5, so quiet parts sink further: 0.35 becomes about
        // 0.21 while 1.0 stays.
        double e = env(u);
        b.x[i] = float(v * e * std::sqrt(e));
    }
    // The snorkel tube: a short comb resonance.
    size_t delay = size_t(s.rate / 480.0);
    // Works in place and forwards, so each sample picks up output that already holds echoes: they
    // return at 0.45, 0.2025 and so on. At 22050 Hz the delay is 45 samples.
    for (size_t i = delay; i < b.Size(); ++i) b.x[i] += 0.45f * b.x[i - delay];
    b.Normalize(1.0);
    s.Mix(b, t0, amp);
}

void AddHeartbeat(Sound& s, Rng& rng, double t, double amp, double pitch) {
    // Lub: low and full; dub: shorter and a little higher.
    AddThump(s, t, 62 * pitch, 40 * pitch, 0.06, amp, 0.006, 0.055);
    AddThump(s, t, 124 * pitch, 80 * pitch, 0.06, amp * 0.35, 0.006, 0.04);
    AddThump(s, t + 0.24, 80 * pitch, 52 * pitch, 0.05, amp * 0.7, 0.005, 0.04);
    AddThump(s, t + 0.24, 160 * pitch, 104 * pitch, 0.05, amp * 0.25, 0.005, 0.03);
    Sound n(s.rate, 0.08);
    Biquad lp1, lp2;
    lp1.Set(Biquad::LowPass, 160, 0.707, s.rate);
    lp2.Set(Biquad::LowPass, 160, 0.707, s.rate);
    for (size_t i = 0; i < n.Size(); ++i)
        n.x[i] = float(lp2.Process(lp1.Process(rng.Bipolar())) * AttackDecay(double(i) / s.rate, 0.004, 0.02) * 4.0);
    s.Mix(n, t, amp * 0.5);
}

void AddSplash(Sound& s, Rng& rng, double t, double amp, double seconds, double bright) {
    // Rendered past `seconds` so the slower part of the burst dies away instead of stopping.
    Sound b(s.rate, seconds * 1.6);
    Svf f;
    BrownNoise body;
    for (size_t i = 0; i < b.Size(); ++i) {
        double u = double(i) / s.rate;
        double centre = 500 + 3500 * bright * std::exp(-u / (seconds * 0.3));
        f.Process(rng.Bipolar(), centre, 0.7, s.rate);
        double env = AttackDecay(u, 0.004, seconds * 0.22) * 0.8 + AttackDecay(u, 0.03, seconds * 0.4) * 0.2;
        b.x[i] = float((f.BandNorm(0.7) * 1.2 + body.Next(rng) * 0.8) * env);
    }
    // The count truncates: 0.45 seconds gives 31 bubbles. They go in before the fade and the final
    // mix, so both apply to them.
    AddBubbles(b, rng, int(70 * seconds), 0.01, seconds * 0.8, 1500, 6500, 0.16);
    b.FadeOut(seconds * 0.5);
    s.Mix(b, t, amp);
}

void AddRod(Sound& s, double t, double f1, double amp, double tau) {
    static const double kRatio[4] = {1.0, 2.756, 5.404, 8.933};
    static const double kAmp[4] = {1.0, 0.6, 0.35, 0.2};
    static const double kTau[4] = {1.0, 0.6, 0.35, 0.2};
    for (int k = 0; k < 4; ++k) {
        // The ratios ascend, so the first partial that is too high ends the loop. At 22050 Hz the
        // limit is 9922.5 Hz: an f1 of 1200 keeps three partials and drops the fourth at about
        // 10720.
        if (f1 * kRatio[k] > 0.45 * s.rate) break;
        AddKnock(s, t, f1 * kRatio[k], amp * kAmp[k], tau * kTau[k]);
    }
}

void AddSwish(Sound& s, Rng& rng, double t0, double len, const Curve& centre, double q, const Curve& env,
              double amp, bool wrap) {
    // Two band-passes in a row: steep skirts keep the rush dark, as moving water sounds.
    Sound b(s.rate, len);
    Svf f1, f2;
    for (size_t i = 0; i < b.Size(); ++i) {
        double u = double(i) / s.rate;
        double c = centre(u);
        f1.Process(rng.Bipolar(), c, q, s.rate);
        f2.Process(f1.BandNorm(q), c, q, s.rate);
        // A negative level would turn the square root below into NaN and spoil the mix.
        double e = std::max(0.0, env(u));
        // A narrower band passes less noise power, roughly as 1/q, so sqrt(q) keeps loudness about
        // level as q changes.
        b.x[i] = float(f2.BandNorm(q) * e * std::sqrt(e) * std::sqrt(q) * 1.5);
    }
    if (wrap) s.MixWrapped(b, t0, amp);
    else s.Mix(b, t0, amp);
}

} // namespace content::fx
