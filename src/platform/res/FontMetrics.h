// Fonts by face name as dialog layout needs them: the face is matched by the same rule as drawn
// text (platform/FontMatch.h), and measured at a pixel size with FreeType.
#pragma once

#include <string>

namespace platform::res {

struct FontFile {
    std::string path;   // host path of the font file
    int index = 0;      // face index within the file
    std::string family; // the family fontconfig chose
};

// The font file for a face name, weight (400 normal, 700 bold) and slant: the one text drawn
// with that description uses (gfx::MatchFace). False when fontconfig has no font at all.
bool FindFontFile(const std::string& face, int weight, bool italic, FontFile& out);

struct FontMetrics {
    int averageCharWidth = 0; // width of "A".."Z" "a".."z" / 52, rounded to the nearest pixel
    int height = 0;           // ascent + descent
    int ascent = 0;
    int descent = 0;
    std::string family;
    std::string file; // the font file measured
};

// Measures a face at an em size in pixels (a LOGFONT height of -emPixels). Glyph advances are
// hinted and rounded to whole pixels, as text is laid out. False when no font can be loaded.
bool MeasureFont(const std::string& face, int emPixels, int weight, bool italic, FontMetrics& out);

// Points at 96 dots per inch to pixels, rounded: 8 points are 11 pixels.
int PointsToPixels(int points);

} // namespace platform::res
