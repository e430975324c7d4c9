// Drawing and keys for the placeholder sections, until the real menu, dive and pier exist.
#pragma once

#include "device/GameMusic.h"
#include "platform/WinTypes.h"

#include <string>

namespace placeholder {

std::string ResourceString(UINT id);
// The frame's key press, if any (virtual-key code), from the input service.
int KeyPressed();
void DrawNotice(COLORREF background, const std::string& title, const std::string& line1, const std::string& line2);
// What the dive music reads of the diver, until the diver exists: at the surface, no catch.
IDiverMusicState* SurfaceDiver();

} // namespace placeholder
