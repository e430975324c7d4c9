// A picture being painted: float RGB with a transparency mask, turned into the 24-bit RGB
// picture that is written as a texture. Transparent pixels become the colour key (magenta);
// an opaque pixel never comes out as the key, even after the game's 5-6-5 conversion.
#pragma once

#include "platform/gfx/Png.h"

#include <cstdint>
#include <vector>

namespace content::world {

struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline Rgb MakeRgb(int r, int g, int b) { return Rgb{r / 255.0f, g / 255.0f, b / 255.0f}; }
inline Rgb Mix(const Rgb& a, const Rgb& b, float t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb Scale(const Rgb& a, float s) { return Rgb{a.r * s, a.g * s, a.b * s}; }

class Canvas {
public:
    Canvas(int width, int height, Rgb fill = {}, bool opaque = true);

    int Width() const { return m_w; }
    int Height() const { return m_h; }

    Rgb& At(int x, int y) { return m_px[size_t(y) * size_t(m_w) + size_t(x)]; }
    const Rgb& At(int x, int y) const { return m_px[size_t(y) * size_t(m_w) + size_t(x)]; }
    bool Opaque(int x, int y) const { return m_opaque[size_t(y) * size_t(m_w) + size_t(x)] != 0; }
    void SetOpaque(int x, int y, bool on) { m_opaque[size_t(y) * size_t(m_w) + size_t(x)] = on ? 1 : 0; }
    void Set(int x, int y, const Rgb& c) {
        At(x, y) = c;
        SetOpaque(x, y, true);
    }
    // Blends c over the pixel with weight a (0 to 1); the pixel becomes opaque when a > 0.
    void Blend(int x, int y, const Rgb& c, float a);
    // Coordinates wrapped into the picture (for tiling textures).
    void BlendWrapped(int x, int y, const Rgb& c, float a);

    // A soft-edged disc (wrapping around the edges when wrap is set).
    void Disc(float cx, float cy, float radius, const Rgb& c, float alpha, bool wrap = false);
    // A filled polygon (points in pixels), anti-aliased by 4 x 4 supersampling.
    void Polygon(const std::vector<float>& xy, const Rgb& c, float alpha = 1.0f);
    // A line of the given width.
    void Line(float x0, float y0, float x1, float y1, float width, const Rgb& c, float alpha = 1.0f);

    // The picture to write: 8-bit RGB, transparent pixels magenta.
    platform::RgbImage ToImage() const;

private:
    int m_w, m_h;
    std::vector<Rgb> m_px;
    std::vector<uint8_t> m_opaque;
};

// 8-bit channels for an opaque pixel, moved off the colour key when the 5-6-5 conversion would
// make it the key.
void OpaqueBytes(const Rgb& c, uint8_t out[3]);

// True when the 8-bit pixel is the colour key once converted to 5-6-5 as the game does.
inline bool IsKey565(uint8_t r, uint8_t g, uint8_t b) { return (r & 0xF8) == 0xF8 && (g & 0xFC) == 0 && (b & 0xF8) == 0xF8; }

} // namespace content::world
