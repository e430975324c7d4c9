// The dive panel (the gauges under the view) and the pictures cut from it: the exertion and
// oxygen strips and the three warning pictures are the panel painted in that state and cut
// at the place the display copies them to, so every piece lines up with the panel.
#pragma once

#include "content/lib/world/Canvas.h"

namespace content::pictures {

struct PanelState {
    int exertion = 0; // 0 to 8: lit segments of the exertion bar
    int oxygen = 0;   // 0 (full tank) to 8 (empty)
    bool clockWarning = false, depthWarning = false, compassWarning = false;
};

constexpr int kPanelWidth = 639, kPanelHeight = 98;
// Where the display copies each piece in the panel, and where it writes its texts.
constexpr int kClockX = 1, kExertionX = 128, kOxygenX = 214, kDepthX = 255, kCompassX = 383;
constexpr int kSlotWidth = 128, kExertionWidth = 86, kOxygenWidth = 42;
struct TextArea {
    int left, top, right, bottom;
};
constexpr TextArea kClockText{28, 30, 110, 72}, kDepthText{289, 24, 351, 78}, kCompassText{409, 12, 485, 88};

world::Canvas PaintPanel(const PanelState& state);
// A part of a picture.
world::Canvas Cut(const world::Canvas& c, int x, int y, int width, int height);

// The bar above the view (640 x 25); the message line is written in (215, 6)-(532, 20).
world::Canvas PaintTopBar();
// The panel under the pier scene (640 x 98); the catch and its weight are written in
// (157, 18)-(522, 50).
world::Canvas PaintPierPanel();
constexpr TextArea kMessageText{215, 6, 532, 20}, kPierText{157, 18, 522, 50};

// The crosshairs (16 x 16, transparent around): 0 nothing aimed at, 1 a game fish, 2 anything
// else.
world::Canvas PaintCrosshair(int kind);
// The spear gun held in the first-person view (248 x 199, transparent around); its lower part
// is hidden behind the panel.
world::Canvas PaintGun();

// Shared shapes.
void RoundedRect(world::Canvas& c, float x0, float y0, float x1, float y1, float r, const world::Rgb& col, float alpha = 1);

} // namespace content::pictures
