// Loading the dive's and the pier's pictures and fonts from the resources.
#pragma once

#include "platform/gfx/Gdi.h"

#include <string>

class CSurface;

namespace play {

// Loads bitmap nID into surface. A picture that cannot be read becomes a plain grey surface
// of the size it should have, with a message on stderr naming it, so a dive goes on without it.
void LoadPicture(CSurface& surface, int nID, int nWidth, int nHeight);
// Creates font from LOGFONT record nRecord of resource 133 of type "Info"; a missing record
// gives the default face at 18 pixels, with a message on stderr.
void LoadInfoFont(CFont& font, int nRecord);
// A string of the string table; empty when it has none.
std::string LoadString(unsigned int nID);

} // namespace play
