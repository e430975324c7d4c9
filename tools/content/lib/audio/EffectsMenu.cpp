// The menus' small sounds: a bubbly blip when the pointer rolls onto a button, a pop when
// one is clicked, and the tick of caption text being typed.
#include "content/lib/audio/Effects.h"

namespace content::fx {

using namespace dsp;

Sound Rollover(Rng& rng, int rate, int variant) {
    Sound s(rate, 0.14);
    AddBubble(s, 0.002, 520, 0.9, 0.025, 0.9);
    AddBubble(s, 0.002, 1040, 0.15, 0.015, 0.9);
    s.FadeOut(0.03);
    return s;
}

Sound ButtonClick(Rng& rng, int rate, int variant) {
    Sound s(rate, 0.12);
    AddClick(s, rng, 0.001, 3000, 3, 0.5, 0.002);
    AddBubble(s, 0.004, 700, 0.8, 0.018, 1.2);
    AddBubble(s, 0.004, 1400, 0.2, 0.01, 1.2);
    s.FadeOut(0.03);
    return s;
}

Sound TypingClick(Rng& rng, int rate, int variant) {
    // Short enough to repeat twenty times a second.
    Sound s(rate, 0.03);
    AddClick(s, rng, 0.0005, 2800, 4, 1.0, 0.0015);
    AddClick(s, rng, 0.0005, 6000, 2, 0.5, 0.0008);
    AddKnock(s, 0.0005, 900, 0.3, 0.003);
    s.FadeOut(0.008);
    return s;
}

} // namespace content::fx
