/*
 * Synthesises and processes sounds as float samples in memory. Noise, Pluck and the Add functions
 * make the material from noise and decaying sines; filters, reverb, fades and clipping then change
 * the samples in place, and ToPcm16 turns them into integers. For loops, the wrapping variants
 * carry a tail past the end round to the start. They wrap at the current length, so MakeLoop,
 * which shortens the sound, belongs before them.
 */
#include "content/lib/audio/Dsp.h"

#include <algorithm>

namespace content::dsp {

// Samples are added one for one without resampling, so both sounds need the same rate. Whatever
// runs past the end is cut.
void Sound::Mix(const Sound& other, double t, double gain) {
    size_t start = Index(t);
    for (size_t i = 0; i < other.x.size() && start + i < x.size(); ++i) x[start + i] += float(other.x[i] * gain);
}

void Sound::MixWrapped(const Sound& other, double t, double gain) {
    if (x.empty()) return;
    size_t start = Index(t) % x.size();
    for (size_t i = 0; i < other.x.size(); ++i) x[(start + i) % x.size()] += float(other.x[i] * gain);
}

void Sound::Gain(double g) {
    for (float& v : x) v = float(v * g);
}

float Sound::Peak() const {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

double Sound::Rms() const {
    if (x.empty()) return 0.0;
    double sum = 0;
    for (float v : x) sum += double(v) * v;
    return std::sqrt(sum / double(x.size()));
}

void Sound::Normalize(double peak) {
    float p = Peak();
    // Silence is left alone, which avoids a division by zero.
    if (p > 0) Gain(peak / p);
}

void Sound::FadeIn(double seconds) {
    size_t n = std::min(x.size(), size_t(seconds * rate));
    for (size_t i = 0; i < n; ++i) x[i] = float(x[i] * (double(i) / double(n)));
}

void Sound::FadeOut(double seconds) {
    size_t n = std::min(x.size(), size_t(seconds * rate));
    for (size_t i = 0; i < n; ++i) {
        double g = double(i) / double(n); // 0 at the last sample
        // Counts back from the end with a squared gain: a fade over 4 samples scales them by
        // 0.5625, 0.25, 0.0625 and 0.
        x[x.size() - 1 - i] = float(x[x.size() - 1 - i] * g * g);
    }
}

void Biquad::Set(Type type, double hz, double q, int rate, double gainDb) {
    // From half the sample rate upwards sin(w0) is no longer positive and the filter would not
    // settle, so the frequency stops at 0.49 of the rate: 21609 Hz at 44100.
    hz = std::clamp(hz, 1.0, 0.49 * rate);
    double w0 = kTwoPi * hz / rate;
    double cw = std::cos(w0), sw = std::sin(w0);
    double alpha = sw / (2.0 * q);
    double a0 = 1, nb0 = 1, nb1 = 0, nb2 = 0, na1 = 0, na2 = 0;
    switch (type) {
    case LowPass:
        nb0 = (1 - cw) / 2; nb1 = 1 - cw; nb2 = (1 - cw) / 2;
        a0 = 1 + alpha; na1 = -2 * cw; na2 = 1 - alpha;
        break;
    case HighPass:
        nb0 = (1 + cw) / 2; nb1 = -(1 + cw); nb2 = (1 + cw) / 2;
        a0 = 1 + alpha; na1 = -2 * cw; na2 = 1 - alpha;
        break;
    case BandPass: // 0 dB peak gain
        nb0 = alpha; nb1 = 0; nb2 = -alpha;
        a0 = 1 + alpha; na1 = -2 * cw; na2 = 1 - alpha;
        break;
    case Peak: {
        // The gain at the centre is A squared, hence 40 and not 20: +6 dB makes A about 1.41 and
        // the gain about 2.
        double A = std::pow(10.0, gainDb / 40.0);
        nb0 = 1 + alpha * A; nb1 = -2 * cw; nb2 = 1 - alpha * A;
        a0 = 1 + alpha / A; na1 = -2 * cw; na2 = 1 - alpha / A;
        break;
    }
    }
    b0 = nb0 / a0; b1 = nb1 / a0; b2 = nb2 / a0; a1 = na1 / a0; a2 = na2 / a0;
}

double Curve::operator()(double t) const {
    if (pts.empty()) return 0.0;
    // Points must be in time order; the end values hold outside them. Between (0, 0) and (2, 10),
    // t = 0.5 gives 2.5. Two points at one time make a jump, with the first value still holding at
    // that instant.
    if (t <= pts.front().t) return pts.front().v;
    for (size_t i = 1; i < pts.size(); ++i) {
        if (t <= pts[i].t) {
            const Point& a = pts[i - 1];
            const Point& b = pts[i];
            double span = b.t - a.t;
            return span > 0 ? a.v + (b.v - a.v) * (t - a.t) / span : b.v;
        }
    }
    return pts.back().v;
}

Sound Noise(int rate, double seconds, Rng& rng) {
    Sound s(rate, seconds);
    for (float& v : s.x) v = rng.Bipolar();
    return s;
}

Sound Pluck(int rate, const PluckParams& p) {
    Sound s(rate, p.seconds);
    struct Partial {
        double mult, amp, tau;
        Phasor ph;
    };
    std::vector<Partial> parts;
    for (int k = 1; k <= p.partials; ++k) {
        // A positive `inharmonic` stretches partial k above k times the base. `position` sets its
        // strength: at 0.5 the even partials vanish. Higher partials die sooner: with brightness 1
        // the third has a time constant of decay / 1.7.
        double mult = k * std::sqrt(1.0 + p.inharmonic * k * k);
        double a = std::fabs(std::sin(kPi * k * p.position)) / k;
        double tau = p.decay / (1.0 + (k - 1) * 0.35 / p.brightness);
        parts.push_back({mult, a, tau, {}});
    }
    double limit = 0.45 * rate;
    for (size_t i = 0; i < s.Size(); ++i) {
        double t = double(i) / rate;
        double f = p.freq * (1.0 + p.bend * std::exp(-t / p.bendTau));
        if (p.vibratoDepth > 0) f *= 1.0 + p.vibratoDepth * std::sin(kTwoPi * p.vibratoHz * t);
        double v = 0;
        for (Partial& q : parts) {
            double fq = f * q.mult;
            // A partial this close to half the sample rate is left out for the moment; beyond half
            // it would fold back as a false lower tone.
            if (fq >= limit) continue;
            v += q.amp * std::exp(-t / q.tau) * SinOf(q.ph.Next(fq, rate));
        }
        double attack = std::min(1.0, t / 0.002);
        s.x[i] = float(v * attack);
    }
    return s;
}

void AddBubble(Sound& s, double t, double freq, double amp, double tau, double rise) {
    size_t start = s.Index(t);
    // After six time constants the envelope is down to e^-6, about 0.25%, so little is lost by
    // stopping there.
    size_t len = size_t(tau * 6.0 * s.rate);
    Phasor ph;
    for (size_t i = 0; i < len && start + i < s.Size(); ++i) {
        double u = double(i) / s.rate;
        double f = freq * (1.0 + rise * u / tau);
        double env = std::exp(-u / tau) * std::min(1.0, u / 0.0015);
        s.x[start + i] += float(amp * env * SinOf(ph.Next(f, s.rate)));
    }
}

void AddBubbles(Sound& s, Rng& rng, int count, double t0, double t1, double f0, double f1, double amp, bool wrap) {
    for (int n = 0; n < count; ++n) {
        double t = rng.Range(t0, t1);
        // Spreads the pitches evenly by ratio: from 400 to 1600 a draw of 0.5 gives 800. Both
        // limits must be above zero.
        double f = f0 * std::pow(f1 / f0, rng.Uniform());
        // Bigger (lower) bubbles ring longer.
        double tau = std::clamp(6.0 / f, 0.004, 0.03) * rng.Range(0.7, 1.4);
        double a = amp * rng.Range(0.3, 1.0);
        double rise = rng.Range(0.05, 0.25);
        if (!wrap) {
            AddBubble(s, t, f, a, tau, rise);
        } else {
            // AddBubble cuts at the end of its buffer, so a wrapping bubble is first made whole in
            // a buffer of its own. The random draws are the same either way.
            Sound b(s.rate, tau * 6.0);
            AddBubble(b, 0.0, f, a, tau, rise);
            s.MixWrapped(b, t);
        }
    }
}

void AddKnock(Sound& s, double t, double freq, double amp, double tau, bool wrap) {
    Sound k(s.rate, tau * 7.0);
    Phasor ph;
    for (size_t i = 0; i < k.Size(); ++i) {
        double u = double(i) / s.rate;
        // The 0.8 ms ramp starts the knock from zero, so it does not begin with a jump.
        k.x[i] = float(amp * std::exp(-u / tau) * std::min(1.0, u / 0.0008) * SinOf(ph.Next(freq, s.rate)));
    }
    if (wrap) s.MixWrapped(k, t);
    else s.Mix(k, t);
}

void AddClick(Sound& s, Rng& rng, double t, double freq, double q, double amp, double tau, bool wrap) {
    Sound c(s.rate, tau * 7.0 + 0.004);
    Biquad bp;
    bp.Set(Biquad::BandPass, freq, q, s.rate);
    for (size_t i = 0; i < c.Size(); ++i) {
        double u = double(i) / s.rate;
        double e = std::exp(-u / tau);
        // The envelope shapes the noise before the filter, which can ring on afterwards; the extra
        // 4 ms of buffer leave room for that.
        c.x[i] = float(bp.Process(rng.Bipolar() * e) * amp * 3.0);
    }
    if (wrap) s.MixWrapped(c, t);
    else s.Mix(c, t);
}

// Eight damped comb delays in parallel make the decay and four further delays in series thicken
// it. The result is added to the dry signal within the existing length, so a full tail needs
// silence at the end of the sound beforehand.
void Reverb(Sound& s, double wet, double size, double damp) {
    static const int kComb[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAll[4] = {556, 441, 341, 225};
    double scale = double(s.rate) / 44100.0 * size;
    struct Comb {
        std::vector<float> buf;
        size_t pos = 0;
        double store = 0;
    };
    Comb combs[8];
    // The lengths are for 44100 Hz: at 22050 and size 1, 1116 becomes 558. At least one sample is
    // kept, or the modulus below would divide by zero.
    for (int c = 0; c < 8; ++c) combs[c].buf.assign(std::max<size_t>(1, size_t(kComb[c] * scale)), 0.0f);
    std::vector<float> all[4];
    size_t allPos[4] = {0, 0, 0, 0};
    for (int a = 0; a < 4; ++a) all[a].assign(std::max<size_t>(1, size_t(kAll[a] * scale)), 0.0f);
    // Stays below 1 so the echoes die out: 0.84 at size 1, and no more than 0.98 from size 2 on.
    const double feedback = 0.7 + 0.28 * std::min(1.0, size / 2.0);
    for (float& v : s.x) {
        double in = v * 0.1;
        double out = 0;
        for (Comb& c : combs) {
            double y = c.buf[c.pos];
            c.store = y * (1.0 - damp) + c.store * damp;
            c.buf[c.pos] = float(in + c.store * feedback);
            c.pos = (c.pos + 1) % c.buf.size();
            out += y;
        }
        for (int a = 0; a < 4; ++a) {
            double b = all[a][allPos[a]];
            all[a][allPos[a]] = float(out + b * 0.5);
            out = b - out;
            allPos[a] = (allPos[a] + 1) % all[a].size();
        }
        v = float(v + out * wet);
    }
}

void LowPass(Sound& s, double hz, double q) {
    Biquad f;
    f.Set(Biquad::LowPass, hz, q, s.rate);
    for (float& v : s.x) v = float(f.Process(v));
}

void HighPass(Sound& s, double hz, double q) {
    Biquad f;
    f.Set(Biquad::HighPass, hz, q, s.rate);
    for (float& v : s.x) v = float(f.Process(v));
}

void MakeLoop(Sound& s, double crossfade) {
    size_t f = size_t(crossfade * s.rate);
    if (f == 0 || f * 2 >= s.Size()) return;
    size_t len = s.Size() - f;
    // With 1000 samples and f = 100 the loop keeps 900. Sample 0 becomes the old sample 900, which
    // continues from 899 at the seam, and the original start fades in. The squares of sine and
    // cosine sum to 1, which holds the power steady for unrelated material.
    for (size_t i = 0; i < f; ++i) {
        double a = 0.5 * kPi * double(i) / double(f);
        s.x[i] = float(s.x[i] * std::sin(a) + s.x[len + i] * std::cos(a));
    }
    s.x.resize(len);
}

void SoftClip(Sound& s, double drive) {
    double norm = std::tanh(drive);
    // Dividing by tanh(drive) keeps 1 at 1, while quiet samples grow by about drive / tanh(drive),
    // 2.07 for a drive of 2. The drive must not be zero.
    for (float& v : s.x) v = float(std::tanh(v * drive) / norm);
}

std::vector<int16_t> ToPcm16(const Sound& s) {
    std::vector<int16_t> out(s.Size());
    for (size_t i = 0; i < s.Size(); ++i) {
        double v = std::round(double(s.x[i]) * 32767.0);
        // Clamped before the cast, because converting an out-of-range double is undefined. 1.0
        // gives 32767 and -1.0 gives -32767.
        out[i] = int16_t(std::clamp(v, -32768.0, 32767.0));
    }
    return out;
}

} // namespace content::dsp
