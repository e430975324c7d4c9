// Effects heard at the surface: the gun's band, diving under, gulls, waves, swimming and
// coming up through the snorkel.
#include "content/lib/audio/Effects.h"

#include <algorithm>

namespace content::fx {

using namespace dsp;

Sound BandStretch(Rng& rng, int rate, int variant) {
    // Rubber dragged over the gun's stock: stick-slip creaks whose rate and pitch climb with
    // the tension, a squeaking tone over them, and a clack as the band catches its notch.
    const double dur = 0.36 + 0.07 * variant + rng.Range(0.0, 0.05);
    Sound s(rate, dur + 0.14);
    const double r0 = 35 + 8 * variant, r1 = 150 + 30 * variant;
    for (double t = 0.01; t < dur;) {
        double u = t / dur;
        double r = r0 + (r1 - r0) * std::pow(u, 0.7);
        double a = 0.35 + 0.65 * std::sqrt(std::sin(kPi * std::min(u, 0.999)));
        AddClick(s, rng, t, 1300 + 700 * u + rng.Range(0, 300), 6, a * rng.Range(0.6, 1.0), 0.0016);
        t += rng.Range(0.75, 1.25) / r;
    }
    Harmonics tone;
    static const double kAmp[8] = {1, 0.5, 0.33, 0.25, 0.2, 0.16, 0.14, 0.12};
    Biquad formant;
    formant.Set(Biquad::BandPass, 1800, 1.2, rate);
    const double f0 = 360 + 50 * variant, f1 = 820 + 110 * variant;
    double wobble = 0;
    for (size_t i = 0; i < s.Size(); ++i) {
        double t = double(i) / rate;
        if (t >= dur) break;
        double u = t / dur;
        wobble = 0.995 * wobble + 0.05 * rng.Bipolar();
        double f = (f0 + (f1 - f0) * std::pow(u, 0.8)) * (1.0 + 0.02 * wobble);
        double am = std::clamp(0.55 + 0.45 * std::sin(kTwoPi * 17 * t) + 0.6 * wobble, 0.0, 1.0);
        double v = tone.Next(f, rate, kAmp, 8) * am * Bump(t, dur);
        s.x[i] += float(formant.Process(v) * 0.9);
    }
    AddClick(s, rng, dur + 0.005, 2600, 4, 1.0, 0.003);
    AddKnock(s, dur + 0.005, 900, 0.45, 0.012);
    HighPass(s, 150);
    return s;
}

Sound DiveUnder(Rng& rng, int rate, int variant) {
    // The splash of going under, then the same water heard from below: a rush and a cloud of
    // bubbles that thins out.
    Sound s(rate, 1.45);
    AddSplash(s, rng, 0.01, 1.0, 0.45 + 0.1 * variant, 0.9 + 0.2 * variant);
    AddSwish(s, rng, 0.25, 1.1, Curve{{0, 700}, {1.1, 250}}, 0.8, Curve{{0, 0}, {0.15, 1}, {1.1, 0}}, 0.45);
    AddBubbles(s, rng, 45 + 15 * variant, 0.3, 0.8, 300, 1400, 0.35);
    AddBubbles(s, rng, 15, 0.8, 1.3, 250, 1000, 0.2);
    s.FadeOut(0.1);
    return s;
}

namespace {

// One gull call: a harmonic-rich, slightly rough tone with a quick rise and a long fall.
void AddGullCall(Sound& s, Rng& rng, double t0, double len, double fStart, double fPeak, double fEnd, double amp) {
    static const double kAmp[10] = {1, 0.75, 0.55, 0.45, 0.3, 0.22, 0.14, 0.09, 0.06, 0.04};
    Sound b(s.rate, len);
    Harmonics tone;
    double jitter = 0;
    Curve pitch{{0, fStart}, {len * 0.18, fPeak}, {len, fEnd}};
    Curve env{{0, 0}, {0.02, 1}, {len * 0.6, 0.85}, {len, 0}};
    const double roughHz = rng.Range(55, 80);
    for (size_t i = 0; i < b.Size(); ++i) {
        double u = double(i) / s.rate;
        jitter = 0.99 * jitter + 0.02 * rng.Bipolar();
        double f = pitch(u) * (1 + 0.02 * jitter);
        double rough = 1.0 - 0.3 * (0.5 + 0.5 * std::sin(kTwoPi * roughHz * u));
        b.x[i] = float(tone.Next(f, s.rate, kAmp, 10) * env(u) * rough + rng.Bipolar() * 0.04 * env(u));
    }
    Sound f = b;
    Biquad formant;
    formant.Set(Biquad::BandPass, 2800, 1.5, s.rate);
    for (float& v : f.x) v = float(formant.Process(v));
    b.Gain(0.5);
    b.Mix(f, 0, 1.0);
    s.Mix(b, t0, amp);
}

} // namespace

Sound Gull(Rng& rng, int rate, int variant) {
    Sound s(rate, 1.5);
    if (variant == 0) {
        // "Kyow, kyow, kyow."
        for (int k = 0; k < 3; ++k) {
            double f = 1150 - 60 * k + rng.Range(-30, 30);
            AddGullCall(s, rng, 0.05 + k * 0.38 + rng.Range(0, 0.03), 0.3, f * 0.8, f, f * 0.66, 1.0 - 0.15 * k);
        }
    } else {
        // A laughing run of short calls, then a long one.
        for (int k = 0; k < 5; ++k) {
            double f = 950 - 35 * k;
            AddGullCall(s, rng, 0.04 + k * 0.17, 0.13, f * 0.85, f, f * 0.8, 0.8);
        }
        AddGullCall(s, rng, 0.95, 0.42, 800, 1050, 640, 1.0);
    }
    HighPass(s, 300);
    Reverb(s, 0.12, 0.8, 0.4);
    s.FadeOut(0.05);
    return s;
}

Sound SurfaceLoop(Rng& rng, int rate, int variant) {
    // Water lapping at the diver: a soft surf bed, small laps with a slap at their crest and a
    // gurgle after. Laps wrap round the loop's end; the bed is cross-faded into its start.
    const double len = 6.0, fade = 0.5;
    Sound bed(rate, len + fade);
    PinkNoise pink;
    BrownNoise brown;
    Biquad lp;
    lp.Set(Biquad::LowPass, 700, 0.7, rate);
    for (size_t i = 0; i < bed.Size(); ++i) {
        double t = double(i) / rate;
        double swell = 0.75 + 0.25 * std::sin(kTwoPi * 2 * t / len);
        bed.x[i] = float((lp.Process(pink.Next(rng)) * 0.9 + brown.Next(rng) * 0.3) * swell);
    }
    MakeLoop(bed, fade);

    Sound laps(rate, len);
    const int count = 9;
    for (int k = 0; k < count; ++k) {
        double t = (k + rng.Range(0.0, 0.6)) * len / count;
        double l = rng.Range(0.35, 0.6);
        double amp = rng.Range(0.5, 1.0);
        AddSwish(laps, rng, t, l, Curve{{0, 450}, {l * 0.5, 1500}, {l, 600}}, 0.9, Curve{{0, 0}, {l * 0.5, 1}, {l, 0}},
                 amp, true);
        AddClick(laps, rng, t + l * 0.45, rng.Range(1500, 3000), 1.2, amp * 0.5, 0.01, true);
        AddBubbles(laps, rng, 6, t + l * 0.4, t + l * 1.1, 250, 900, 0.25 * amp, true);
    }
    bed.Normalize(0.5);
    laps.Normalize(0.8);
    bed.Mix(laps, 0);
    return bed;
}

Sound SurfaceSwim(Rng& rng, int rate, int variant) {
    // Two arm strokes: a hand entering the water, the pull's gurgle, small kicks between.
    Sound s(rate, 1.5);
    for (int k = 0; k < 2; ++k) {
        double t = 0.04 + 0.7 * k + rng.Range(0, 0.04);
        AddSplash(s, rng, t, 0.7, 0.18, 0.8);
        AddSwish(s, rng, t + 0.08, 0.45, Curve{{0, 400}, {0.2, 900}, {0.45, 500}}, 1.0, Curve{{0, 0}, {0.2, 1}, {0.45, 0}},
                 0.55);
        AddBubbles(s, rng, 8, t + 0.1, t + 0.5, 300, 900, 0.2);
        AddSplash(s, rng, t + 0.38, 0.3, 0.1, 0.6);
    }
    s.FadeOut(0.08);
    return s;
}

Sound SurfaceWave(Rng& rng, int rate, int variant) {
    // A wave washing past: a swell whose noise brightens at the crest, then fizzing foam.
    const double len = variant == 0 ? 2.6 : 2.2;
    const double crest = variant == 0 ? 0.8 : 0.6;
    Sound s(rate, len);
    Curve env{{0, 0}, {crest, 1.0}, {crest + 0.3, 0.85}, {len - 0.1, 0}};
    PinkNoise pink;
    Svf f;
    for (size_t i = 0; i < s.Size(); ++i) {
        double t = double(i) / rate;
        double e = env(t);
        f.Process(pink.Next(rng), 250 + 3000 * std::pow(e, 1.5), 0.7, rate);
        s.x[i] = float(f.lp * e * 2.0);
    }
    Sound foam(rate, len);
    Curve foamEnv{{0, 0}, {crest, 0.2}, {crest + 0.25, 1.0}, {len - 0.1, 0}};
    int pops = int(500 * (len - crest));
    for (int k = 0; k < pops; ++k) {
        double t = crest + rng.Uniform() * (len - crest - 0.1);
        AddClick(foam, rng, t, rng.Range(3000, 7000), 2, foamEnv(t) * rng.Range(0.1, 0.4), 0.0008);
    }
    AddBubbles(foam, rng, 80, crest, len - 0.2, 1500, 5000, 0.08);
    s.Mix(foam, 0, 0.8);
    s.FadeOut(0.1);
    return s;
}

Sound Surfacing(Rng& rng, int rate, int variant) {
    // Breaking the surface: water streaming off, a hard blow to clear the snorkel (with the
    // water in it sprayed out), then a deep breath in through the tube.
    Sound s(rate, 1.6);
    Sound stream(rate, 0.5);
    Svf f;
    for (size_t i = 0; i < stream.Size(); ++i) {
        double t = double(i) / rate;
        f.Process(rng.Bipolar(), 3000 - 2200 * (t / 0.5), 0.8, rate);
        stream.x[i] = float(f.lp * AttackDecay(t, 0.01, 0.16));
    }
    s.Mix(stream, 0.0, 0.6);
    AddBubbles(s, rng, 25, 0.05, 0.6, 1200, 4000, 0.15);
    const double blow = variant == 0 ? 0.25 : 0.2;
    const double blowLen = variant == 0 ? 0.35 : 0.22;
    AddBreath(s, rng, blow, blowLen, false, 0.95);
    AddBubbles(s, rng, 35, blow + 0.02, blow + blowLen, 2000, 6000, 0.18);
    if (variant == 1) {
        // A second, shorter puff to clear what was left.
        AddBreath(s, rng, blow + blowLen + 0.08, 0.16, false, 0.7);
        AddBubbles(s, rng, 12, blow + blowLen + 0.1, blow + blowLen + 0.24, 2000, 6000, 0.12);
    }
    AddBreath(s, rng, 0.8, 0.6, true, 0.55);
    s.FadeOut(0.05);
    return s;
}

} // namespace content::fx
