// Effects heard under water: lures, the spear, the diver's body, ambience and whales. Water
// takes the top off everything, so most end with a low-pass and a dark reverb.
#include "content/lib/audio/Effects.h"

#include <algorithm>

namespace content::fx {

using namespace dsp;

namespace {

void Underwater(Sound& s, double lowpass, double wet, double size = 1.2) {
    LowPass(s, lowpass);
    Reverb(s, wet, size, 0.55);
}

} // namespace

Sound Croak(Rng& rng, int rate, int variant) {
    // A croaker's drumming: bursts of short knocks from the swim bladder, each a damped
    // low resonance, fast enough to buzz.
    Sound s(rate, 0.9);
    struct Grunt {
        double t;
        int pulses;
        double gap0, gap1, f0, f1;
    };
    std::vector<Grunt> grunts;
    switch (variant) {
    case 0: grunts = {{0.02, 10, 0.022, 0.024, 240, 220}}; break;
    case 1: grunts = {{0.02, 6, 0.02, 0.022, 210, 200}, {0.3, 7, 0.02, 0.024, 205, 190}}; break;
    case 2: grunts = {{0.02, 17, 0.018, 0.03, 290, 220}}; break;
    default: grunts = {{0.02, 3, 0.03, 0.03, 320, 320}, {0.2, 3, 0.03, 0.03, 330, 330}, {0.38, 3, 0.03, 0.03, 320, 320},
                       {0.56, 3, 0.03, 0.03, 300, 300}};
    }
    for (const Grunt& g : grunts) {
        double t = g.t;
        for (int p = 0; p < g.pulses; ++p) {
            double u = g.pulses > 1 ? double(p) / (g.pulses - 1) : 0.0;
            double a = 0.4 + 0.6 * std::sin(kPi * (0.15 + 0.7 * u));
            double f = (g.f0 + (g.f1 - g.f0) * u) * rng.Range(0.97, 1.03);
            AddKnock(s, t, f, a, 0.007);
            AddKnock(s, t, f * 2.1, a * 0.3, 0.004);
            AddClick(s, rng, t, 650, 2, a * 0.15, 0.003);
            t += g.gap0 + (g.gap1 - g.gap0) * u;
        }
    }
    Underwater(s, 1800, 0.2, 0.9);
    s.FadeOut(0.05);
    return s;
}

Sound Flasher(Rng& rng, int rate, int variant) {
    // Light glinting off the lure: a shimmer of bright inharmonic partials that flicker.
    Sound s(rate, 1.0);
    static const double kRatio[5] = {1.0, 1.52, 2.17, 2.9, 3.61};
    const double base = 1700 + rng.Range(0, 200);
    for (int pass = 0; pass < 3; ++pass) {
        for (int k = 0; k < 5; ++k) {
            double t0 = 0.01 + pass * 0.12 + k * 0.025;
            double f = base * kRatio[k] * (1.0 + 0.01 * pass);
            double tau = 0.28 / (1 + 0.3 * k);
            Sound p(rate, tau * 6);
            Phasor ph;
            for (size_t i = 0; i < p.Size(); ++i) {
                double u = double(i) / rate;
                double flicker = 0.6 + 0.4 * std::sin(kTwoPi * 11 * u + k);
                p.x[i] = float(std::exp(-u / tau) * std::min(1.0, u / 0.002) * flicker * SinOf(ph.Next(f, rate)));
            }
            s.Mix(p, t0, (1.0 - 0.25 * pass) * (1.0 - 0.12 * k));
        }
    }
    AddSwish(s, rng, 0.0, 0.5, Curve{{0, 5000}, {0.5, 7000}}, 1.0, Curve{{0, 0}, {0.1, 1}, {0.5, 0}}, 0.15);
    Reverb(s, 0.3, 1.0, 0.3);
    s.FadeOut(0.1);
    return s;
}

Sound FishFlee(Rng& rng, int rate, int variant) {
    // A fish bolting: a fast swish and the thumps of its tail.
    Sound s(rate, 0.55);
    AddSwish(s, rng, 0.0, 0.45, Curve{{0, 500}, {0.08, 2200}, {0.4, 700}}, 1.2,
             Curve{{0, 0}, {0.04, 1}, {0.12, 0.6}, {0.42, 0}}, 1.0);
    for (int k = 0; k < 3; ++k) AddThump(s, 0.01 + 0.05 * k, 120, 80, 0.02, 0.5 - 0.1 * k, 0.003, 0.02);
    Underwater(s, 5000, 0.15);
    s.FadeOut(0.05);
    return s;
}

Sound HighExertion(Rng& rng, int rate, int variant) {
    // Hard breathing through the snorkel, with a strained grunt on the first breath out.
    Sound s(rate, 1.5);
    struct Breath {
        double t, len;
        bool in;
    };
    std::vector<Breath> breaths = variant == 0
        ? std::vector<Breath>{{0.0, 0.5, false}, {0.6, 0.42, true}, {1.08, 0.4, false}}
        : std::vector<Breath>{{0.0, 0.33, false}, {0.36, 0.28, true}, {0.68, 0.33, false}, {1.04, 0.3, true}};
    for (const Breath& b : breaths) AddBreath(s, rng, b.t, b.len, b.in, b.in ? 0.75 : 0.9);
    // The grunt: a buzzing glottal tone through the same mouth formants.
    const double len = breaths[0].len * 0.8;
    Sound g(rate, len);
    Harmonics buzz;
    double amps[14];
    for (int k = 0; k < 14; ++k) amps[k] = 1.0 / (k + 1);
    Biquad f1, f2;
    f1.Set(Biquad::BandPass, 500, 3, rate);
    f2.Set(Biquad::BandPass, 1400, 4, rate);
    for (size_t i = 0; i < g.Size(); ++i) {
        double u = double(i) / rate;
        double v = buzz.Next(105 - 15 * u / len, rate, amps, 14);
        g.x[i] = float((f1.Process(v) + 0.6 * f2.Process(v)) * Bump(u, len));
    }
    g.Normalize(1.0);
    s.Mix(g, 0.02, 0.35);
    s.FadeOut(0.04);
    return s;
}

Sound LowOxygen(Rng& rng, int rate, int variant) {
    // The diver's own heartbeat, loud in the ears.
    Sound s(rate, 0.75);
    AddHeartbeat(s, rng, 0.02, 1.0, 1.0);
    SoftClip(s, 1.6);
    LowPass(s, 500);
    s.FadeOut(0.1);
    return s;
}

Sound AmbienceLoop(Rng& rng, int rate, int variant) {
    // The sea around the diver: a deep rumble, distant surge, a few faraway bubbles; the second
    // kind adds the crackle of snapping shrimp.
    const double len = variant == 0 ? 8.0 : 6.0, fade = 0.6;
    Sound bed(rate, len + fade);
    BrownNoise brown;
    PinkNoise pink;
    Biquad lp, bp;
    lp.Set(Biquad::LowPass, 220, 0.7, rate);
    bp.Set(Biquad::BandPass, 500, 0.7, rate);
    for (size_t i = 0; i < bed.Size(); ++i) {
        double t = double(i) / rate;
        double swell = 0.7 + 0.3 * std::sin(kTwoPi * 2 * t / len);
        bed.x[i] = float((lp.Process(brown.Next(rng)) * 2.5 + bp.Process(pink.Next(rng)) * 0.25) * swell);
    }
    MakeLoop(bed, fade);
    bed.Normalize(0.6);

    Sound events(rate, len);
    for (int k = 0; k < 2; ++k) {
        double t = k * len / 2 + rng.Range(0, 1.0), l = rng.Range(2.5, 3.5);
        AddSwish(events, rng, t, l, Curve{{0, 150}, {l * 0.5, 400}, {l, 150}}, 0.7, Curve{{0, 0}, {l * 0.5, 1}, {l, 0}},
                 0.3, true);
    }
    AddBubbles(events, rng, 20, 0.0, len, 200, 700, 0.12, true);
    bed.Mix(events, 0);

    if (variant == 1) {
        Sound crackle(rate, len);
        int snaps = int(160 * len);
        for (int k = 0; k < snaps; ++k) {
            double a = std::min(1.0, 0.12 * std::exp(rng.Normal() * 0.7));
            AddClick(crackle, rng, rng.Uniform() * len, rng.Range(2500, 8000), 1.5, a, 0.0004, true);
        }
        crackle.Normalize(0.55);
        bed.Mix(crackle, 0);
    }
    return bed;
}

Sound NullShot(Rng& rng, int rate, int variant) {
    // The trigger of an empty gun: a tick, then the clack of the release with a little rattle.
    Sound s(rate, 0.3);
    AddClick(s, rng, 0.01, 3400, 5, 0.8, 0.0025);
    AddClick(s, rng, 0.01, 1200, 3, 0.4, 0.004);
    AddClick(s, rng, 0.045, 2200, 4, 1.0, 0.006);
    AddKnock(s, 0.045, 650, 0.4, 0.012);
    AddKnock(s, 0.045, 1750, 0.25, 0.008);
    for (int k = 0; k < 3; ++k) AddClick(s, rng, 0.07 + 0.02 * k + rng.Range(0, 0.01), rng.Range(2500, 4000), 4, 0.15, 0.002);
    Underwater(s, 6000, 0.1, 0.7);
    s.FadeOut(0.05);
    return s;
}

Sound SpearFalls(Rng& rng, int rate, int variant) {
    // The spent spear dropping onto the bottom: a clink, a bounce or two, a puff of sand.
    Sound s(rate, 1.0);
    const double f1 = variant == 0 ? 620 : 540;
    AddRod(s, 0.02, f1, 0.5, 0.25);
    if (variant == 0) {
        AddRod(s, 0.2, f1 * 1.01, 0.25, 0.2);
    } else {
        AddRod(s, 0.14, f1 * 1.01, 0.3, 0.2);
        AddRod(s, 0.3, f1 * 0.99, 0.15, 0.15);
    }
    Sound thud(rate, 0.4);
    OnePole lp;
    lp.SetCutoff(400, rate);
    OnePole hp;
    hp.SetCutoff(2500, rate);
    for (size_t i = 0; i < thud.Size(); ++i) {
        double t = double(i) / rate;
        double n = rng.Bipolar();
        thud.x[i] = float(lp.Process(n) * AttackDecay(t, 0.003, 0.05) * 2.0 + hp.ProcessHigh(n) * AttackDecay(t, 0.005, 0.12) * 0.12);
    }
    s.Mix(thud, 0.02, 0.5);
    Underwater(s, 4000, 0.2);
    s.FadeOut(0.1);
    return s;
}

Sound SpearFiring(Rng& rng, int rate, int variant) {
    // The band lets go: a slap and a thump, the band twanging, the spear's whoosh falling away
    // and a trail of bubbles.
    Sound s(rate, 0.9);
    AddClick(s, rng, 0.005, 1800, 0.7, 1.0, 0.008);
    AddThump(s, 0.005, 95, 45, 0.04, 0.9, 0.002, 0.05);
    PluckParams p;
    p.freq = 80 + 15 * variant;
    p.seconds = 0.5;
    p.decay = 0.15;
    p.brightness = 1.5;
    p.bend = 0.15;
    p.bendTau = 0.04;
    s.Mix(Pluck(rate, p), 0.005, 0.5);
    const double fall = 0.45 + 0.1 * variant;
    AddSwish(s, rng, 0.005, fall + 0.2, Curve{{0, 2200.0 + 300 * variant}, {fall, 350}}, 1.8,
             Curve{{0, 0}, {0.02, 1}, {0.15, 0.6}, {fall + 0.2, 0}}, 0.9);
    AddBubbles(s, rng, 30, 0.03, 0.6, 600, 2500, 0.12);
    Underwater(s, 5000, 0.15);
    s.FadeOut(0.08);
    return s;
}

Sound SpearHitCoral(Rng& rng, int rate, int variant) {
    // Steel on rock: a hard tock, the shaft ringing, bits of coral crumbling.
    Sound s(rate, 0.6);
    AddKnock(s, 0.005, 1150, 0.9, 0.02);
    AddKnock(s, 0.005, 2350, 0.6, 0.012);
    AddKnock(s, 0.005, 3900, 0.4, 0.008);
    AddClick(s, rng, 0.005, 5000, 1, 0.6, 0.0015);
    AddRod(s, 0.005, 480, 0.25, 0.3);
    for (int k = 0; k < 25; ++k) {
        double t = 0.02 + 0.3 * std::pow(rng.Uniform(), 1.8);
        AddClick(s, rng, t, rng.Range(1500, 5000), 3, 0.15 * rng.Range(0.3, 1.0), 0.0015);
    }
    Underwater(s, 6000, 0.2);
    s.FadeOut(0.06);
    return s;
}

Sound SpearHitSand(Rng& rng, int rate, int variant) {
    // A dull thud into sand and a hiss of grains.
    Sound s(rate, 0.55);
    Sound n(rate, 0.5);
    OnePole lp;
    lp.SetCutoff(500, rate);
    OnePole hp;
    hp.SetCutoff(2500, rate);
    for (size_t i = 0; i < n.Size(); ++i) {
        double t = double(i) / rate;
        double w = rng.Bipolar();
        n.x[i] = float(lp.Process(w) * AttackDecay(t, 0.002, 0.06) * 2.5 + hp.ProcessHigh(w) * AttackDecay(t, 0.004, 0.15) * 0.18);
    }
    s.Mix(n, 0.005, 0.8);
    AddThump(s, 0.005, 75, 45, 0.03, 0.7, 0.002, 0.05);
    AddRod(s, 0.006, 420, 0.12, 0.12);
    Underwater(s, 4000, 0.12);
    s.FadeOut(0.06);
    return s;
}

Sound SpearHitsFish(Rng& rng, int rate, int variant) {
    // A wet thunk; the second kind adds the fish thrashing on the spear.
    Sound s(rate, 0.6);
    AddThump(s, 0.005, 140, 60, 0.03, 0.9, 0.002, 0.04);
    AddSwish(s, rng, 0.005, 0.25, Curve{{0, 1800}, {0.12, 350}}, 3.0, Curve{{0, 0}, {0.003, 1}, {0.05, 0.35}, {0.25, 0}}, 0.8);
    AddClick(s, rng, 0.005, 3000, 2, 0.3, 0.002);
    if (variant == 1) {
        for (int k = 0; k < 3; ++k) {
            double t = 0.18 + 0.12 * k + rng.Range(0, 0.02);
            AddSwish(s, rng, t, 0.11, Curve{{0, 700}, {0.05, 1500}, {0.11, 800}}, 1.2, Curve{{0, 0}, {0.05, 1}, {0.11, 0}},
                     0.35 - 0.05 * k);
        }
        AddBubbles(s, rng, 10, 0.2, 0.5, 500, 1500, 0.1);
    }
    Underwater(s, 4500, 0.15);
    s.FadeOut(0.06);
    return s;
}

Sound Strum(Rng& rng, int rate, int variant) {
    // The gun's band plucked like a string: a low twang settling onto its pitch, muffled by
    // the water.
    Sound s(rate, 1.5);
    struct Pl {
        double t, f, amp;
    };
    std::vector<Pl> plucks;
    switch (variant) {
    case 0: plucks = {{0.01, 98, 1.0}}; break;
    case 1: plucks = {{0.01, 110, 1.0}, {0.29, 110, 0.7}}; break;
    case 2: plucks = {{0.01, 92, 0.9}, {0.13, 104, 0.9}, {0.25, 116, 1.0}}; break;
    default: plucks = {{0.01, 87, 1.0}}; break;
    }
    for (const Pl& pl : plucks) {
        PluckParams p;
        p.freq = pl.f;
        p.seconds = 1.5 - pl.t;
        p.decay = variant == 3 ? 0.8 : 0.6;
        p.position = 0.15;
        p.bend = 0.04;
        p.partials = 30;
        if (variant == 3) {
            p.vibratoHz = 5.5;
            p.vibratoDepth = 0.012;
        }
        s.Mix(Pluck(rate, p), pl.t, pl.amp);
        AddKnock(s, pl.t, 180, 0.2 * pl.amp, 0.01);
        AddClick(s, rng, pl.t, 2500, 2, 0.15 * pl.amp, 0.002);
    }
    Underwater(s, 3000, 0.25, 1.2);
    s.FadeOut(0.15);
    return s;
}

Sound Blackout(Rng& rng, int rate, int variant) {
    // Shallow-water blackout: the heartbeat slows and fades, a last breath bubbles away, the
    // world sinks into a falling drone and a darkening rush.
    Sound s(rate, 3.3);
    AddHeartbeat(s, rng, 0.1, 1.0, 1.0);
    AddHeartbeat(s, rng, 1.0, 0.75, 0.92);
    AddHeartbeat(s, rng, 2.05, 0.5, 0.85);
    AddBubbles(s, rng, 15, 0.2, 1.0, 300, 1200, 0.2);
    Curve pitch{{0, 90}, {3.2, 45}};
    Curve droneEnv{{0, 0}, {0.5, 0.5}, {2.5, 0.35}, {3.3, 0}};
    Curve rushCut{{0, 2500}, {3.0, 150}};
    Curve rushEnv{{0, 0}, {0.3, 0.6}, {2.8, 0.2}, {3.3, 0}};
    Phasor ph1, ph2;
    Svf f;
    for (size_t i = 0; i < s.Size(); ++i) {
        double t = double(i) / rate;
        double p = pitch(t);
        double drone = SinOf(ph1.Next(p, rate)) + 0.5 * SinOf(ph2.Next(p * 2.0, rate));
        drone *= droneEnv(t) * (0.8 + 0.2 * std::sin(kTwoPi * 0.7 * t));
        f.Process(rng.Bipolar(), rushCut(t), 0.7, rate);
        s.x[i] += float(drone * 0.3 + f.lp * rushEnv(t) * 0.3);
    }
    LowPass(s, 2500);
    Reverb(s, 0.35, 1.6, 0.6);
    s.FadeOut(0.4);
    return s;
}

Sound SwimKicks(Rng& rng, int rate, int variant) {
    // Two fin kicks: a broad whoosh of pushed water with a flap at its start.
    Sound s(rate, 1.5);
    for (int k = 0; k < 2; ++k) {
        double t = 0.02 + 0.7 * k + rng.Range(0, 0.03);
        AddSwish(s, rng, t, 0.55, Curve{{0, 250}, {0.18, 650}, {0.55, 300}}, 1.3, Curve{{0, 0}, {0.18, 1}, {0.55, 0}}, 0.7);
        Sound flap(rate, 0.15);
        OnePole lp;
        lp.SetCutoff(800, rate);
        for (size_t i = 0; i < flap.Size(); ++i)
            flap.x[i] = float(lp.Process(rng.Bipolar()) * AttackDecay(double(i) / rate, 0.005, 0.03) * 3.0);
        s.Mix(flap, t, 0.3);
        AddBubbles(s, rng, 6, t + 0.05, t + 0.5, 400, 1500, 0.12);
    }
    Underwater(s, 3000, 0.2);
    s.FadeOut(0.08);
    return s;
}

Sound UnderwaterWave(Rng& rng, int rate, int variant) {
    // Seven kinds of sea noise heard now and then: surges, a boom from above, bubbles rising,
    // pebbles rolling, a passing rush, a gurgle.
    const double lens[7] = {3.0, 2.8, 2.6, 2.4, 2.6, 2.6, 2.6};
    const double len = lens[std::clamp(variant, 0, 6)];
    Sound s(rate, len);
    auto surge = [&](double t0, double l, double amp) {
        Sound b(rate, l);
        BrownNoise brown;
        PinkNoise pink;
        Svf f;
        for (size_t i = 0; i < b.Size(); ++i) {
            double t = double(i) / rate;
            double e = Bump(t, l);
            f.Process(brown.Next(rng) * 2.0 + pink.Next(rng) * 0.5, 120 + 600 * std::pow(e, 1.5), 0.8, rate);
            b.x[i] = float(f.lp * e);
        }
        b.Normalize(1.0);
        s.Mix(b, t0, amp);
    };
    switch (variant) {
    case 0: surge(0.0, len, 1.0); break;
    case 1:
        surge(0.0, len, 0.8);
        AddBubbles(s, rng, 25, 1.2, 1.8, 300, 1500, 0.35);
        break;
    case 2: {
        Sound boom(rate, len);
        Biquad lp1, lp2;
        lp1.Set(Biquad::LowPass, 220, 0.707, rate);
        lp2.Set(Biquad::LowPass, 220, 0.707, rate);
        for (size_t i = 0; i < boom.Size(); ++i) {
            double t = double(i) / rate;
            boom.x[i] = float(lp2.Process(lp1.Process(rng.Bipolar())) * (AttackDecay(t, 0.05, 0.6) + 0.3 * Bump(t, len)));
        }
        boom.Normalize(0.9);
        s.Mix(boom, 0);
        AddThump(s, 0.03, 60, 40, 0.2, 0.6, 0.02, 0.4);
        break;
    }
    case 3: {
        surge(0.0, len, 0.3);
        for (int k = 0; k < 70; ++k) {
            double u = rng.Uniform();
            double t = 0.1 + 1.9 * u;
            double f = (400 + 800 * u) * rng.Range(0.8, 1.25);
            AddBubble(s, t, f, rng.Range(0.2, 0.5), std::clamp(6.0 / f, 0.005, 0.02), rng.Range(0.05, 0.2));
        }
        break;
    }
    case 4: {
        surge(0.0, len, 0.7);
        for (int k = 0; k < 120; ++k) {
            double t = rng.Uniform() * len;
            double a = Bump(t, len) * std::min(1.0, 0.15 * std::exp(rng.Normal() * 0.5));
            AddClick(s, rng, t, rng.Range(1500, 4000), 3, a, 0.002);
        }
        break;
    }
    case 5:
        AddSwish(s, rng, 0.0, len, Curve{{0, 200}, {len * 0.5, 1100}, {len, 250}}, 0.9,
                 Curve{{0, 0}, {len * 0.5, 1}, {len, 0}}, 1.0);
        break;
    default:
        surge(0.0, len, 0.5);
        for (int burst = 0; burst < 3; ++burst) {
            double t = 0.3 + 0.7 * burst;
            for (int k = 0; k < 8; ++k) {
                double f = rng.Range(150, 500);
                AddBubble(s, t + rng.Range(0, 0.25), f, rng.Range(0.3, 0.6), rng.Range(0.02, 0.04), rng.Range(0.1, 0.3));
            }
        }
        break;
    }
    Underwater(s, 3500, 0.3, 1.5);
    s.FadeIn(0.05);
    s.FadeOut(0.3);
    return s;
}

namespace {

// One whale call: a rich harmonic voice on a pitch contour, with slow vibrato, formant
// colour and optional pulsing (a grunting call) or wobble (a cry).
struct WhaleCall {
    double t0 = 0, len = 2.0;
    Curve pitch;
    double pulseHz = 0, pulseDepth = 0;
    double wobbleHz = 0, wobbleDepth = 0;
    int harmonics = 10;
    double amp = 1.0;
};

void AddWhaleCall(Sound& s, Rng& rng, const WhaleCall& c) {
    static const double kAmp[10] = {1, 0.8, 0.6, 0.5, 0.35, 0.25, 0.18, 0.12, 0.08, 0.05};
    Sound b(s.rate, c.len);
    Harmonics voice;
    Curve env{{0, 0}, {std::min(0.2, c.len * 0.25), 1}, {c.len * 0.7, 0.8}, {c.len, 0}};
    const double vibHz = rng.Range(3.0, 5.0);
    for (size_t i = 0; i < b.Size(); ++i) {
        double t = double(i) / s.rate;
        double f = c.pitch(t) * (1.0 + 0.008 * std::sin(kTwoPi * vibHz * t));
        if (c.wobbleDepth > 0) f *= 1.0 + c.wobbleDepth * std::sin(kTwoPi * c.wobbleHz * t);
        double a = env(t);
        if (c.pulseDepth > 0) a *= 1.0 - c.pulseDepth * (0.5 + 0.5 * std::sin(kTwoPi * c.pulseHz * t));
        b.x[i] = float(voice.Next(f, s.rate, kAmp, std::min(c.harmonics, 10)) * a + rng.Bipolar() * 0.02 * a);
    }
    Biquad f1, f2;
    f1.Set(Biquad::Peak, 500, 1.0, s.rate, 6.0);
    f2.Set(Biquad::Peak, 1200, 1.5, s.rate, 4.0);
    for (float& v : b.x) v = float(f2.Process(f1.Process(v)));
    b.Normalize(1.0);
    s.Mix(b, c.t0, c.amp);
}

} // namespace

Sound Whale(Rng& rng, int rate, int variant) {
    Sound s(rate, 3.3);
    std::vector<WhaleCall> calls;
    WhaleCall c;
    switch (variant) {
    case 0: // a long low moan
        c.len = 2.6;
        c.pitch = Curve{{0, 170}, {0.8, 190}, {2.6, 110}};
        calls.push_back(c);
        break;
    case 1: // a whoop, then a shorter one
        c.len = 1.5;
        c.pitch = Curve{{0, 130}, {0.9, 420}, {1.1, 430}, {1.5, 300}};
        calls.push_back(c);
        c.t0 = 1.65;
        c.len = 0.8;
        c.pitch = Curve{{0, 150}, {0.6, 380}, {0.8, 350}};
        c.amp = 0.7;
        calls.push_back(c);
        break;
    case 2: // a pulsing groan that rises and falls
        c.len = 2.6;
        c.pitch = Curve{{0, 220}, {1.2, 330}, {2.6, 200}};
        c.pulseHz = 25;
        c.pulseDepth = 0.6;
        calls.push_back(c);
        break;
    case 3: // a high cry
        c.len = 2.3;
        c.pitch = Curve{{0, 600}, {0.4, 900}, {1.6, 850}, {2.3, 650}};
        c.wobbleHz = 7;
        c.wobbleDepth = 0.03;
        c.harmonics = 4;
        calls.push_back(c);
        break;
    default: // a falling run of short whups
        for (int k = 0; k < 4; ++k) {
            WhaleCall w;
            w.t0 = 0.65 * k;
            w.len = 0.45;
            double f = 320 - 40 * k;
            w.pitch = Curve{{0, f * 0.8}, {0.2, f * 1.1}, {0.45, f * 0.9}};
            w.amp = 1.0 - 0.12 * k;
            calls.push_back(w);
        }
        break;
    }
    for (const WhaleCall& w : calls) AddWhaleCall(s, rng, w);
    LowPass(s, 3500);
    Reverb(s, 0.2, 1.6, 0.6);
    s.FadeOut(0.3);
    return s;
}

} // namespace content::fx
