// The program's desktop icon (installed into the icon theme and shown as the window's icon).
#pragma once

#include "content/lib/Content.h"
#include "content/lib/world/Canvas.h"

namespace content::icon {

// Sizes written (square, in pixels).
constexpr int kIconSizes[] = {48, 128, 256};

platform::RgbImage IconImage(int size);
void GenerateIcon(Output& out, Rng& rng);

} // namespace content::icon
