// The synthesized sound effects. Each makes one sound at the given rate; `variant` picks one
// of the numbered files of the same kind ("strum 1" is variant 0).
#pragma once

#include "content/lib/audio/Dsp.h"

namespace content::fx {

using dsp::Sound;

// At the surface.
Sound BandStretch(Rng& rng, int rate, int variant);
Sound DiveUnder(Rng& rng, int rate, int variant);
Sound Gull(Rng& rng, int rate, int variant);
Sound SurfaceLoop(Rng& rng, int rate, int variant);
Sound SurfaceSwim(Rng& rng, int rate, int variant);
Sound SurfaceWave(Rng& rng, int rate, int variant);
Sound Surfacing(Rng& rng, int rate, int variant);

// Under water.
Sound Croak(Rng& rng, int rate, int variant);
Sound Flasher(Rng& rng, int rate, int variant);
Sound FishFlee(Rng& rng, int rate, int variant);
Sound HighExertion(Rng& rng, int rate, int variant);
Sound LowOxygen(Rng& rng, int rate, int variant);
Sound AmbienceLoop(Rng& rng, int rate, int variant); // variant 0 plain, 1 with snapping shrimp
Sound NullShot(Rng& rng, int rate, int variant);
Sound SpearFalls(Rng& rng, int rate, int variant);
Sound SpearFiring(Rng& rng, int rate, int variant);
Sound SpearHitCoral(Rng& rng, int rate, int variant);
Sound SpearHitSand(Rng& rng, int rate, int variant);
Sound SpearHitsFish(Rng& rng, int rate, int variant);
Sound Strum(Rng& rng, int rate, int variant);
Sound Blackout(Rng& rng, int rate, int variant);
Sound SwimKicks(Rng& rng, int rate, int variant);
Sound UnderwaterWave(Rng& rng, int rate, int variant);
Sound Whale(Rng& rng, int rate, int variant);

// Menus.
Sound Rollover(Rng& rng, int rate, int variant);
Sound ButtonClick(Rng& rng, int rate, int variant);
Sound TypingClick(Rng& rng, int rate, int variant);

// Shared pieces.
// Breath noise through a snorkel between t0 and t0 + len: formant band-passes over noise and
// the tube's comb resonance; inhale is brighter and hissier than exhale.
void AddBreath(Sound& s, Rng& rng, double t0, double len, bool inhale, double amp);
// One heartbeat ("lub-dub") at t, pitch scaled by `pitch`.
void AddHeartbeat(Sound& s, Rng& rng, double t, double amp, double pitch);
// A splash: a broadband burst whose colour falls, with spray droplets.
void AddSplash(Sound& s, Rng& rng, double t, double amp, double seconds, double bright);
// A ringing steel rod struck at t (free-bar partials over f1).
void AddRod(Sound& s, double t, double f1, double amp, double tau);
// Band-passed noise whose centre follows `centre` and whose level follows `env`, both curves in
// time from t0; `wrap` mixes it into a loop.
void AddSwish(Sound& s, Rng& rng, double t0, double len, const dsp::Curve& centre, double q,
              const dsp::Curve& env, double amp, bool wrap = false);
// A sine whose frequency glides from f0 to f1 (exponentially, time constant glide) with an
// attack-decay envelope: thumps and thuds.
void AddThump(Sound& s, double t, double f0, double f1, double glide, double amp, double attack, double tau);

} // namespace content::fx
