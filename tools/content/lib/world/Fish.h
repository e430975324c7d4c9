// Fish and sharks: a parametric body (an outline along the length, elliptical cross-sections),
// fins as flat strips, a bill for the billfish, and a side-view texture painted from the same
// outline, so every colour lands where the body is. Models face -z (the game swims them along
// their frame's -z axis) and carry a loop of tail-beat frames.
#pragma once

#include "content/lib/world/Canvas.h"
#include "content/lib/world/Mesh.h"

#include <functional>
#include <string>
#include <vector>

namespace content::world {

enum class TailShape { Forked, Lunate, Emarginate, Rounded, Shark };

// A fin along the back (top) or the belly: its base runs from s0 to s1 (fractions of the
// total length from the snout), its height along the base is the list (fractions of the total
// length, spread evenly from s0 to s1), and its tip leans back by lean x height.
struct FinDesign {
    bool top = true;
    float s0 = 0, s1 = 0;
    std::vector<float> heights;
    float lean = 0.6f;
};

class FishPainter;

struct FishDesign {
    const char* type = "";    // model and behaviour type name ("yellowtail")
    const char* display = ""; // the name the game shows ("Yellowtail")
    float length = 1;         // snout (or bill tip) to tail tip, in world units (feet)
    float depth = 0.25f;      // greatest body height / body length (snout to tail base)
    float width = 0.55f;      // body width / body height
    float peak = 0.35f;       // where the body is deepest (0 snout .. 1 tail base)
    float nose = 0.7f;        // front profile exponent: small blunt, 1 pointed
    float peduncle = 0.12f;   // height at the tail base / greatest height
    float bodyEnd = 0.8f;     // tail base, fraction of the length
    float bill = 0;           // bill length, fraction of the length
    float arch = 0.05f;       // back deeper than belly (0 symmetric)
    TailShape tail = TailShape::Forked;
    float tailSpan = 0.3f; // tail height / length
    float fork = 0.5f;     // depth of the fork, fraction of the tail's length
    std::vector<FinDesign> fins;
    int finlets = 0;
    float pectoral = 0.09f; // pectoral fin length / length
    float pelvic = 0.05f;
    float eye = 1.0f;       // eye size factor
    float beat = 0.07f;     // tail-tip swing / length
    float stiffness = 2.0f; // how much of the body swings: 2 most, 4 only the tail
    Rgb back, side, belly, fin, tailColour, finletColour;
    std::function<void(FishPainter&)> paint; // patterns over the base colours
    int texWidth = 256, texHeight = 128;
};

// Paints a fish texture: the upper three quarters are a side view of the fish (x along the
// length, y from the highest to the lowest point of the outline), the lowest quarter holds
// the paired fins.
class FishPainter {
public:
    FishPainter(const FishDesign& d, Canvas& c, uint32_t seed);

    const FishDesign& Design() const { return m_d; }
    Canvas& Pixels() { return m_c; }

    // Body top and bottom (model y, length 1) at s.
    float Top(float s) const;
    float Bottom(float s) const;
    // Texture pixel of a side-view point and back.
    float PixelX(float s) const;
    float PixelY(float y) const;

    // Calls f(s, t, colour) for every body pixel; t runs 0 on the back to 1 on the belly.
    void ForBody(const std::function<void(float s, float t, Rgb& c)>& f);
    // A stripe along the body between t0 and t1, from s0 to s1, edges softened by soft.
    void Band(float t0, float t1, float s0, float s1, const Rgb& c, float alpha = 1, float soft = 0.03f);
    // n bars across the body between s0 and s1 and t0 .. t1, each `width` (fraction of the
    // spacing) wide; wave makes them wavy.
    void Bars(int n, float s0, float s1, float t0, float t1, float width, const Rgb& c, float alpha = 1,
              float wave = 0);
    // n random spots of radius r (fraction of length) within the region.
    void Spots(int n, float s0, float s1, float t0, float t1, float r, const Rgb& c, float alpha = 1);
    // The eye, its ring coloured iris.
    void Eye(const Rgb& iris);
    // A dark curve behind the eye: the gill cover.
    void Gill(const Rgb& c, float alpha = 0.6f);
    // Shark gill slits.
    void GillSlits(const Rgb& c);
    // Every fin of the list, the tail, the finlets.
    void FinColour(int index, const Rgb& c, float alpha = 1);
    void TailColour(const Rgb& c, float alpha = 1);
    // Spots on one fin.
    void FinSpots(int index, int n, float r, const Rgb& c);
    // A darker trailing margin on the tail.
    void TailEdge(const Rgb& c, float width = 0.25f);
    void PairedFins(const Rgb& c);

    // Outline polygons (model units) of fins, tail and finlets.
    std::vector<float> FinOutline(int index) const;
    std::vector<float> TailOutline() const;

private:
    std::vector<float> toPixels(const std::vector<float>& sy) const;
    float rnd();

    const FishDesign& m_d;
    Canvas& m_c;
    uint32_t m_state;
    float m_yTop, m_yBottom; // extent of the side view
};

struct FishModel {
    Mesh mesh; // world size, facing -z, tail-beat frames
    Canvas texture;
    std::string textureName;
};

// Builds a fish: the mesh scaled to the design's length and its texture (named texture).
FishModel BuildFish(const FishDesign& d, uint32_t seed, int frames = 8);

// The same fish made `length` long (the handbook's view).
Mesh ScaledFish(const Mesh& m, float length);
// The fish hung head down by its tail with its right side toward -z, static, sized so that
// the pier's model scale shows it at its natural length.
Mesh HangingFish(const Mesh& m, float pierScale);

} // namespace content::world
