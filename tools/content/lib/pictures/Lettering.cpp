/*
 * Paints short labels as stroked capitals and digits, without any font. A table maps each
 * character to strokes on a small grid. Lettering measures the text through LetteringWidth to find
 * its left edge, then scales each glyph's strokes to pixels and draws them as lines with round
 * joints. Both functions rest on the same advance per letter, so measured and painted widths
 * agree.
 */
#include "content/lib/pictures/Lettering.h"

#include <cctype>
#include <map>
#include <vector>

namespace content::pictures {

namespace {

// Each glyph: strokes as point lists on the grid, x 0 to 4 right, y 0 (baseline) to 6 (cap).
using Stroke = std::vector<float>;
// The table is built on the first call and kept, so later lookups cost no rebuilding and the
// returned reference stays valid. A stroke is a flat list x, y, x, y, so its length must be even.
const std::map<char, std::vector<Stroke>>& Glyphs() {
    static const std::map<char, std::vector<Stroke>> g = {
        {'A', {{0, 0, 2, 6, 4, 0}, {0.7f, 2, 3.3f, 2}}},
        {'B', {{0, 0, 0, 6, 3, 6, 4, 5, 4, 4, 3, 3.2f, 0, 3.2f}, {3, 3.2f, 4, 2.2f, 4, 1, 3, 0, 0, 0}}},
        {'C', {{4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0, 3, 0, 4, 1}}},
        {'D', {{0, 0, 0, 6, 2.5f, 6, 4, 4.5f, 4, 1.5f, 2.5f, 0, 0, 0}}},
        {'E', {{4, 6, 0, 6, 0, 0, 4, 0}, {0, 3.2f, 3, 3.2f}}},
        {'F', {{4, 6, 0, 6, 0, 0}, {0, 3.2f, 3, 3.2f}}},
        {'G', {{4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0, 3, 0, 4, 1, 4, 2.6f, 2.2f, 2.6f}}},
        {'H', {{0, 0, 0, 6}, {4, 0, 4, 6}, {0, 3.2f, 4, 3.2f}}},
        {'I', {{2, 0, 2, 6}, {1, 6, 3, 6}, {1, 0, 3, 0}}},
        {'K', {{0, 0, 0, 6}, {4, 6, 0, 2.4f}, {1.4f, 3.4f, 4, 0}}},
        {'L', {{0, 6, 0, 0, 4, 0}}},
        {'M', {{0, 0, 0, 6, 2, 2.5f, 4, 6, 4, 0}}},
        {'N', {{0, 0, 0, 6, 4, 0, 4, 6}}},
        {'O', {{1, 0, 0, 1, 0, 5, 1, 6, 3, 6, 4, 5, 4, 1, 3, 0, 1, 0}}},
        {'P', {{0, 0, 0, 6, 3, 6, 4, 5, 4, 3.8f, 3, 2.8f, 0, 2.8f}}},
        {'R', {{0, 0, 0, 6, 3, 6, 4, 5, 4, 3.8f, 3, 2.8f, 0, 2.8f}, {2, 2.8f, 4, 0}}},
        {'S', {{4, 5, 3, 6, 1, 6, 0, 5, 0, 4, 1, 3.1f, 3, 2.9f, 4, 2, 4, 1, 3, 0, 1, 0, 0, 1}}},
        {'T', {{0, 6, 4, 6}, {2, 6, 2, 0}}},
        {'U', {{0, 6, 0, 1, 1, 0, 3, 0, 4, 1, 4, 6}}},
        {'V', {{0, 6, 2, 0, 4, 6}}},
        {'W', {{0, 6, 1, 0, 2, 3.5f, 3, 0, 4, 6}}},
        {'X', {{0, 6, 4, 0}, {0, 0, 4, 6}}},
        {'Y', {{0, 6, 2, 3, 4, 6}, {2, 3, 2, 0}}},
        {'Z', {{0, 6, 4, 6, 0, 0, 4, 0}}},
        {'0', {{1, 0, 0, 1, 0, 5, 1, 6, 3, 6, 4, 5, 4, 1, 3, 0, 1, 0}}},
        {'1', {{1, 5, 2, 6, 2, 0}, {1, 0, 3, 0}}},
        {'2', {{0, 5, 1, 6, 3, 6, 4, 5, 4, 4, 0, 0, 4, 0}}},
        {'3', {{0, 5, 1, 6, 3, 6, 4, 5, 4, 4, 3, 3.1f, 1.5f, 3.1f}, {3, 3.1f, 4, 2, 4, 1, 3, 0, 1, 0, 0, 1}}},
        {'4', {{3, 0, 3, 6, 0, 2, 4, 2}}},
        {'5', {{4, 6, 0, 6, 0, 3.4f, 3, 3.4f, 4, 2.4f, 4, 1, 3, 0, 0, 0}}},
        {'6', {{4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0, 3, 0, 4, 1, 4, 2.3f, 3, 3.3f, 0, 3.3f}}},
        {'7', {{0, 6, 4, 6, 1.5f, 0}}},
        {'8', {{1, 3.2f, 0, 4.2f, 0, 5, 1, 6, 3, 6, 4, 5, 4, 4.2f, 3, 3.2f, 1, 3.2f, 0, 2.2f, 0, 1, 1, 0, 3, 0, 4, 1, 4, 2.2f, 3, 3.2f}}},
        {'9', {{0, 1, 1, 0, 3, 0, 4, 1, 4, 5, 3, 6, 1, 6, 0, 5, 0, 3.8f, 1, 2.8f, 4, 2.8f}}},
        {'-', {{0.8f, 3, 3.2f, 3}}},
        {'/', {{0, 0, 4, 6}}},
    };
    return g;
}

// A glyph is 4 units wide, which leaves 1.6 units between neighbours.
constexpr float kAdvance = 5.6f; // grid units a letter, the gap included

} // namespace

// The last letter has no gap after it, so one gap is taken off. Nine letters at height 8 give (9 *
// 5.6 - 1.6) * 8 / 6, about 65 pixels.
float LetteringWidth(std::string_view text, float height) {
    if (text.empty()) return 0;
    return (float(text.size()) * kAdvance - (kAdvance - 4)) * height / 6;
}

void Lettering(world::Canvas& c, std::string_view text, float x, float y, float height, float stroke,
               const world::Rgb& colour, Align align, float alpha) {
    // Pixels per grid unit, as a capital is 6 units tall.
    const float u = height / 6;
    float w = LetteringWidth(text, height);
    float left = align == Align::Left ? x : align == Align::Centre ? x - w / 2 : x - w;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast matters because toupper is undefined for negative values, which a plain char
        // can hold.
        auto it = Glyphs().find(char(std::toupper((unsigned char)text[i])));
        // The position comes from i, so a skipped character still takes up its full advance.
        if (it == Glyphs().end()) continue;
        float ox = left + float(i) * kAdvance * u;
        for (const Stroke& s : it->second) {
            // Stepping by one point makes each segment start where the last one ended. Grid y
            // grows upward and canvas y downward, hence the subtraction.
            for (size_t k = 0; k + 3 < s.size(); k += 2)
                c.Line(ox + s[k] * u, y - s[k + 1] * u, ox + s[k + 2] * u, y - s[k + 3] * u, stroke, colour, alpha);
            // A disc as wide as the stroke on every point rounds the ends and fills the notches at
            // corners.
            for (size_t k = 0; k + 1 < s.size(); k += 2) c.Disc(ox + s[k] * u, y - s[k + 1] * u, stroke / 2, colour, alpha);
        }
    }
}

} // namespace content::pictures
