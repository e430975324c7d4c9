// Labels painted into the pictures: capital letters and digits drawn as strokes on a 4 x 6
// grid, so the pictures do not depend on the fonts of the machine that makes them.
#pragma once

#include "content/lib/world/Canvas.h"

#include <string_view>

namespace content::pictures {

enum class Align { Left, Centre, Right };

// Width in pixels of the text at a cap height.
float LetteringWidth(std::string_view text, float height);
// Paints the text with its baseline at y; x is the left edge, the centre or the right edge.
// Letters without a glyph are drawn as spaces.
void Lettering(world::Canvas& c, std::string_view text, float x, float y, float height, float stroke,
               const world::Rgb& colour, Align align = Align::Left, float alpha = 1.0f);

} // namespace content::pictures
