// Fonts by face name, as text drawing and dialog layout need them: a LOGFONT face name is
// matched through fontconfig (the classic Windows faces first become their metric-compatible
// free counterparts), and a face at a pixel size is measured with FreeType.
#pragma once

#include <string>

namespace platform::res {

struct FontFile {
    std::string path;   // host path of the font file
    int index = 0;      // face index within the file
    std::string family; // the family fontconfig chose
};

// Initialises fontconfig once for the process (false when it cannot be); it is closed at exit,
// so fontconfig objects must not outlive main. Everything here calls it first.
bool FontconfigReady();

// The font file for a face name, weight (400 normal, 700 bold) and slant. False when
// fontconfig has no font at all. "MS Sans Serif", "Arial", "Times New Roman", "Courier New"
// and similar classic names prefer Liberation Sans, Serif or Mono unless the named face itself
// is installed.
bool FindFontFile(const std::string& face, int weight, bool italic, FontFile& out);

struct FontMetrics {
    int averageCharWidth = 0; // width of "A".."Z" "a".."z" / 52, rounded to the nearest pixel
    int height = 0;           // ascent + descent
    int ascent = 0;
    int descent = 0;
    std::string family;
};

// Measures a face at an em size in pixels (a LOGFONT height of -emPixels). Glyph advances are
// hinted and rounded to whole pixels, as text is laid out. False when no font can be loaded.
bool MeasureFont(const std::string& face, int emPixels, int weight, bool italic, FontMetrics& out);

// Points at 96 dots per inch to pixels, rounded: 8 points are 11 pixels.
int PointsToPixels(int points);

} // namespace platform::res
