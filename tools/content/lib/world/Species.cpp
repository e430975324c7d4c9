/*
 * Holds the table of fish species the content tool can make, each a design (shape, fins, colours,
 * paint routine) joined to an ecology (school, weights, speed, depth band and further numbers).
 * Build fills the table through the Game, Shark and Reef helpers, which set the kind and, for reef
 * fish, a texture size. AllSpecies builds it on first use and keeps it for the rest of the run,
 * and FindFishSpecies searches it by type name. The paint routines are only stored here; they run
 * later, when a FishPainter is handed to them.
 */
#include "content/lib/world/Species.h"

#include <cctype>

// The tables below name only the fields that differ from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace content::world {

namespace {

// A fin on the upper edge, from s0 to s1 along the fish, with its heights listed from front to
// back. The lists in this table end in 0, which brings the fin back down to the body.
FinDesign Top(float s0, float s1, std::vector<float> h, float lean = 0.6f) { return FinDesign{true, s0, s1, std::move(h), lean}; }
// The same as Top but for the lower edge; only the first field differs. The initialisers are
// positional, so they depend on the field order of FinDesign.
FinDesign Under(float s0, float s1, std::vector<float> h, float lean = 0.6f) { return FinDesign{false, s0, s1, std::move(h), lean}; }
Rgb C(int r, int g, int b) { return MakeRgb(r, g, b); }

// The design is moved because it carries strings, fin lists and a paint routine.
FishSpecies Game(FishDesign d, FishEcology e) { return FishSpecies{FishKind::Game, std::move(d), e}; }
FishSpecies Shark(FishDesign d, FishEcology e) { return FishSpecies{FishKind::Predator, std::move(d), e}; }
// Reef fish get their texture size here, after the entry's fields, so a texWidth or texHeight
// written in a reef entry would be overwritten.
FishSpecies Reef(FishDesign d, FishEcology e) {
    d.texWidth = 128;
    d.texHeight = 64;
    return FishSpecies{FishKind::Ambient, std::move(d), e};
}

// Appends game fish, sharks and reef fish in that order, which is the order AllSpecies hands out.
// Designated initialisers must follow the field order of the structs, or the entry does not
// compile. Paint steps are laid on in the order written. Band takes its range across the body
// first, 0 at the back and 1 at the belly, then its range along the fish; Bars and Spots take the
// range along the fish first. The paint lambdas in the entries capture nothing, so they stay valid
// after Build returns.
std::vector<FishSpecies> Build() {
    std::vector<FishSpecies> v;
    // ---- game fish, in records-id order
    v.push_back(Game({.type = "amberjack", .display = "Amberjack", .length = 3.6f, .depth = 0.27f, .width = 0.55f,
                      .peak = 0.33f, .nose = 0.75f, .peduncle = 0.15f, .bodyEnd = 0.8f, .tailSpan = 0.3f, .fork = 0.55f,
                      .fins = {Top(0.3f, 0.37f, {0.03f, 0.02f, 0}), Top(0.4f, 0.72f, {0.075f, 0.04f, 0.03f, 0.02f, 0}),
                               Under(0.53f, 0.72f, {0.05f, 0.03f, 0.015f, 0})},
                      .back = C(105, 92, 62), .side = C(178, 168, 140), .belly = C(236, 232, 222),
                      .fin = C(112, 100, 70), .tailColour = C(128, 110, 66),
                      .paint = [](FishPainter& p) {
                          // A yellowish stripe a little above mid-side, running nearly the whole
                          // body. It goes on first so that the eye band and the gill mark lie over
                          // it.
                          p.Band(0.36f, 0.44f, 0.08f, 0.8f, C(205, 165, 72), 0.8f);
                          // the dark band from the snout through the eye
                          float s0 = 0.0f, s1 = 0.14f;
                          // Two points as x, y pairs. The line starts at the snout, a tenth of the
                          // way up the profile as measured at 0.01, just behind the tip, and ends
                          // on the back's outline at 0.14.
                          std::vector<float> px = {p.PixelX(s0), p.PixelY(p.Top(s0 + 0.01f) * 0.1f),
                                                   p.PixelX(s1), p.PixelY(p.Top(s1))};
                          // Drawn 4 wide and at 0.75 strength, so some of the body colour still
                          // shows through the band.
                          p.Pixels().Line(px[0], px[1], px[2], px[3], 4.0f, C(60, 48, 30), 0.75f);
                          p.Gill(C(90, 80, 60));
                      }},
                     {.school = 3, .minWeight = 12, .maxWeight = 110, .speed = 3.2f, .band = DepthBand::Deep,
                      .flashing = 6, .croaking = 4, .strumming = 8, .period = 4}));
    // Unlike the blue marlin below, the front fin starts low, 0.07 against 0.11, and the bars are
    // faint, at strength 0.25 against 0.55. The two entries otherwise share much of their shape,
    // so a change to the bill or tail of one usually wants a look at the other.
    v.push_back(Game({.type = "blackmarlin", .display = "Black Marlin", .length = 10.5f, .depth = 0.24f, .width = 0.55f,
                      .peak = 0.28f, .nose = 0.8f, .peduncle = 0.08f, .bodyEnd = 0.84f, .bill = 0.17f,
                      .tail = TailShape::Lunate, .tailSpan = 0.36f, .fork = 0.28f,
                      .fins = {Top(0.24f, 0.56f, {0.07f, 0.035f, 0.02f, 0.015f, 0}), Top(0.74f, 0.77f, {0.015f, 0}),
                               Under(0.59f, 0.67f, {0.05f, 0.02f, 0})},
                      .pectoral = 0.12f, .pelvic = 0.03f, .eye = 0.8f, .beat = 0.05f, .stiffness = 3.5f,
                      .back = C(22, 28, 48), .side = C(88, 102, 128), .belly = C(226, 228, 232),
                      .fin = C(28, 34, 56), .tailColour = C(26, 32, 52),
                      .paint = [](FishPainter& p) { p.Bars(12, 0.3f, 0.8f, 0.2f, 0.6f, 0.18f, C(150, 170, 205), 0.25f); }},
                     {.school = 1, .minWeight = 150, .maxWeight = 750, .speed = 5.0f, .band = DepthBand::Shallow,
                      .flashing = 8, .period = 6}));
    // The first fin passes its own lean of 0.7; the other two take the helper's 0.6. The 14 bars
    // span 0.28 to 0.8 of the length, about one each 0.037, and stop at 0.62 across, short of the
    // belly.
    v.push_back(Game({.type = "bluemarlin", .display = "Blue Marlin", .length = 11.0f, .depth = 0.22f, .width = 0.55f,
                      .peak = 0.3f, .nose = 0.8f, .peduncle = 0.08f, .bodyEnd = 0.84f, .bill = 0.16f,
                      .tail = TailShape::Lunate, .tailSpan = 0.38f, .fork = 0.28f,
                      .fins = {Top(0.22f, 0.56f, {0.11f, 0.06f, 0.03f, 0.02f, 0.015f, 0}, 0.7f),
                               Top(0.74f, 0.77f, {0.015f, 0}), Under(0.59f, 0.67f, {0.055f, 0.02f, 0})},
                      .pectoral = 0.1f, .pelvic = 0.04f, .eye = 0.8f, .beat = 0.05f, .stiffness = 3.5f,
                      .back = C(18, 40, 112), .side = C(86, 118, 170), .belly = C(230, 232, 236),
                      .fin = C(24, 46, 115), .tailColour = C(22, 40, 100),
                      .paint = [](FishPainter& p) { p.Bars(14, 0.28f, 0.8f, 0.1f, 0.62f, 0.22f, C(145, 185, 235), 0.55f); }},
                     {.school = 1, .minWeight = 120, .maxWeight = 600, .speed = 5.0f, .band = DepthBand::Shallow,
                      .flashing = 8, .period = 6}));
    // A short, steep second fin above and its partner below both lean 0.8. The finlets have a
    // colour of their own, separate from fin and tailColour, which is why finletColour is set here
    // and in the other entries with finlets.
    v.push_back(Game({.type = "bluefintuna", .display = "Bluefin Tuna", .length = 6.0f, .depth = 0.29f, .width = 0.75f,
                      .peak = 0.4f, .nose = 0.7f, .peduncle = 0.06f, .bodyEnd = 0.83f, .tail = TailShape::Lunate,
                      .tailSpan = 0.3f, .fork = 0.3f,
                      .fins = {Top(0.28f, 0.42f, {0.065f, 0.04f, 0.02f, 0}), Top(0.47f, 0.53f, {0.06f, 0.02f, 0}, 0.8f),
                               Under(0.56f, 0.62f, {0.05f, 0.02f, 0}, 0.8f)},
                      .finlets = 8, .pectoral = 0.1f, .beat = 0.05f, .stiffness = 4.0f,
                      .back = C(14, 24, 70), .side = C(128, 144, 170), .belly = C(236, 236, 240),
                      .fin = C(40, 46, 72), .tailColour = C(36, 40, 64), .finletColour = C(222, 200, 62),
                      .paint = [](FishPainter& p) {
                          // The blue stripe lies between 0.28 and 0.36 across the body.
                          p.Band(0.28f, 0.36f, 0.1f, 0.8f, C(60, 110, 170), 0.6f);
                          // These pale bars begin at 0.55 across, well below the stripe, so the
                          // two steps do not touch and their order is free.
                          p.Bars(18, 0.35f, 0.8f, 0.55f, 0.9f, 0.2f, C(250, 250, 255), 0.3f);
                      }},
                     {.school = 5, .minWeight = 40, .maxWeight = 420, .speed = 4.5f, .band = DepthBand::Middle,
                      .flashing = 6, .strumming = 3, .period = 4}));
    // Built like the bluefin but slimmer, 0.22 against 0.29 in depth, with a larger eye. The band
    // is only 0.02 wide across the body, a thin line along the side, and passes 0.01 as its last
    // argument where wider bands in the table often leave that out.
    v.push_back(Game({.type = "dogtoothtuna", .display = "Dogtooth Tuna", .length = 5.0f, .depth = 0.22f, .width = 0.65f,
                      .peak = 0.38f, .nose = 0.85f, .peduncle = 0.06f, .bodyEnd = 0.83f, .tail = TailShape::Lunate,
                      .tailSpan = 0.27f, .fork = 0.3f,
                      .fins = {Top(0.27f, 0.42f, {0.06f, 0.035f, 0.02f, 0}), Top(0.47f, 0.53f, {0.05f, 0.02f, 0}, 0.8f),
                               Under(0.56f, 0.62f, {0.045f, 0.02f, 0}, 0.8f)},
                      .finlets = 7, .pectoral = 0.09f, .eye = 1.2f, .beat = 0.05f, .stiffness = 4.0f,
                      .back = C(34, 54, 90), .side = C(150, 160, 176), .belly = C(222, 226, 230),
                      .fin = C(60, 70, 90), .tailColour = C(50, 60, 84), .finletColour = C(140, 150, 160),
                      .paint = [](FishPainter& p) { p.Band(0.33f, 0.35f, 0.15f, 0.8f, C(90, 100, 120), 0.5f, 0.01f); }},
                     {.school = 2, .minWeight = 20, .maxWeight = 190, .speed = 4.0f, .band = DepthBand::Deep,
                      .croaking = 6, .strumming = 7, .period = 4}));
    // The long upper fin starts at 0.07, almost at the head, and runs to 0.78 with its tallest
    // height first. Both fins pass a lean of 0.3, half the helper's default. The body itself ends
    // at 0.82, so the fins stop just short of the tail.
    v.push_back(Game({.type = "mahimahi", .display = "Mahi Mahi", .length = 4.2f, .depth = 0.27f, .width = 0.4f,
                      .peak = 0.2f, .nose = 0.35f, .peduncle = 0.1f, .bodyEnd = 0.82f, .arch = 0.12f, .tailSpan = 0.33f,
                      .fork = 0.7f,
                      .fins = {Top(0.07f, 0.78f, {0.09f, 0.075f, 0.06f, 0.05f, 0.04f, 0.03f, 0.0f}, 0.3f),
                               Under(0.45f, 0.78f, {0.05f, 0.045f, 0.035f, 0.02f, 0}, 0.3f)},
                      .back = C(30, 118, 92), .side = C(192, 190, 62), .belly = C(232, 226, 150),
                      .fin = C(40, 62, 142), .tailColour = C(176, 172, 72),
                      .paint = [](FishPainter& p) {
                          // Seventy small spots, spread from 0.1 to 0.75 across the body.
                          p.Spots(70, 0.08f, 0.8f, 0.1f, 0.75f, 0.008f, C(40, 110, 165), 0.8f);
                          // Comes after the spots and reaches down to 0.18, so spots between 0.1
                          // and 0.18 are tinted green at half strength. Swapping the two steps
                          // would leave those spots at their full blue.
                          p.Band(0.0f, 0.18f, 0.0f, 0.8f, C(36, 130, 110), 0.5f);
                      }},
                     {.school = 3, .minWeight = 8, .maxWeight = 75, .speed = 4.0f, .band = DepthBand::Shallow,
                      .flashing = 8, .period = 4}));
    // The deepest body among the game fish, 0.38. The second upper fin and the lower one both
    // begin with a tall height and drop sharply, 0.1 to 0.04 and 0.08 to 0.035, which gives them a
    // pointed front lobe.
    v.push_back(Game({.type = "trevally", .display = "Giant Trevally", .length = 3.8f, .depth = 0.38f, .width = 0.45f,
                      .peak = 0.3f, .nose = 0.55f, .peduncle = 0.1f, .bodyEnd = 0.8f, .arch = 0.1f, .tailSpan = 0.34f,
                      .fork = 0.6f,
                      .fins = {Top(0.3f, 0.37f, {0.04f, 0.02f, 0}), Top(0.4f, 0.72f, {0.1f, 0.04f, 0.03f, 0.02f, 0}, 0.8f),
                               Under(0.5f, 0.72f, {0.08f, 0.035f, 0.02f, 0}, 0.8f)},
                      .pectoral = 0.12f,
                      .back = C(70, 75, 80), .side = C(165, 170, 176), .belly = C(216, 218, 220),
                      .fin = C(50, 50, 56), .tailColour = C(58, 58, 60),
                      .paint = [](FishPainter& p) {
                          p.Spots(45, 0.15f, 0.75f, 0.05f, 0.55f, 0.006f, C(40, 40, 46), 0.8f);
                          // Lies over the spots where the two ranges meet, 0.68 to 0.75 along the
                          // fish and 0.5 to 0.55 across it, so it must follow them to stay
                          // unbroken.
                          p.Band(0.5f, 0.56f, 0.68f, 0.8f, C(30, 30, 30), 0.8f, 0.01f); // scutes
                          p.Gill(C(40, 40, 40));
                      }},
                     {.school = 2, .minWeight = 15, .maxWeight = 130, .speed = 3.5f, .band = DepthBand::Middle,
                      .flashing = 5, .croaking = 6, .strumming = 6, .period = 4}));
    // The 24 bars cover only the back, from 0 to 0.36 across, and leave the silver side bare.
    // Along the fish they span 0.62 of the length, about one each 0.026. The last argument, 0.6,
    // is the largest that any Bars call in the table passes.
    v.push_back(Game({.type = "mackerel", .display = "Atlantic Mackerel", .length = 4.2f, .depth = 0.17f, .width = 0.6f,
                      .peak = 0.38f, .nose = 0.85f, .peduncle = 0.05f, .bodyEnd = 0.84f, .tailSpan = 0.24f, .fork = 0.7f,
                      .fins = {Top(0.28f, 0.4f, {0.045f, 0.03f, 0.015f, 0}), Top(0.5f, 0.56f, {0.035f, 0.015f, 0}, 0.8f),
                               Under(0.57f, 0.62f, {0.03f, 0.012f, 0}, 0.8f)},
                      .finlets = 5, .pectoral = 0.07f, .beat = 0.06f, .stiffness = 3.0f,
                      .back = C(38, 92, 100), .side = C(180, 196, 206), .belly = C(238, 240, 242),
                      .fin = C(70, 90, 100), .tailColour = C(56, 80, 92), .finletColour = C(90, 110, 116),
                      .paint = [](FishPainter& p) { p.Bars(24, 0.2f, 0.82f, 0.0f, 0.36f, 0.3f, C(18, 38, 48), 0.85f, 0.6f); }},
                     {.school = 4, .minWeight = 10, .maxWeight = 60, .speed = 4.0f, .band = DepthBand::Middle,
                      .flashing = 7, .croaking = 4, .period = 3}));
    // The first fin is the sail: nine heights, the longest list in the table, rising to 0.16 and
    // falling back to 0 at 0.7. It has to stay first in the list, because the paint routine below
    // addresses it by number.
    v.push_back(Game({.type = "sailfish", .display = "Sailfish", .length = 8.5f, .depth = 0.17f, .width = 0.5f,
                      .peak = 0.32f, .nose = 0.8f, .peduncle = 0.06f, .bodyEnd = 0.85f, .bill = 0.17f,
                      .tail = TailShape::Lunate, .tailSpan = 0.33f, .fork = 0.35f,
                      .fins = {Top(0.18f, 0.7f, {0.1f, 0.14f, 0.16f, 0.16f, 0.15f, 0.12f, 0.08f, 0.04f, 0}, 0.25f),
                               Top(0.75f, 0.78f, {0.012f, 0}), Under(0.6f, 0.68f, {0.05f, 0.02f, 0})},
                      .pectoral = 0.08f, .pelvic = 0.08f, .eye = 0.8f, .beat = 0.05f, .stiffness = 3.5f,
                      .back = C(20, 34, 82), .side = C(110, 130, 170), .belly = C(230, 232, 236),
                      .fin = C(38, 58, 132), .tailColour = C(26, 38, 88),
                      .paint = [](FishPainter& p) {
                          p.Bars(15, 0.3f, 0.82f, 0.15f, 0.7f, 0.12f, C(165, 195, 235), 0.6f);
                          // The 0 is the position in the fins list, here the sail. Putting another
                          // fin ahead of it would move the spots to that fin.
                          p.FinSpots(0, 40, 0.006f, C(20, 20, 50));
                      }},
                     {.school = 2, .minWeight = 40, .maxWeight = 150, .speed = 5.0f, .band = DepthBand::Shallow,
                      .flashing = 8, .period = 5}));
    // The slimmest body in the table, 0.13 deep, and the highest speed, 5.5. Its 26 bars reach
    // from 0.08 to 0.75 across, so unlike the mackerel's they run well down the side, and there is
    // about one each 0.027 of the length.
    v.push_back(Game({.type = "wahoo", .display = "Wahoo", .length = 5.4f, .depth = 0.13f, .width = 0.6f,
                      .peak = 0.42f, .nose = 1.0f, .peduncle = 0.05f, .bodyEnd = 0.86f, .tail = TailShape::Lunate,
                      .tailSpan = 0.2f, .fork = 0.25f,
                      .fins = {Top(0.25f, 0.52f, {0.03f, 0.025f, 0.02f, 0.015f, 0}), Top(0.56f, 0.62f, {0.035f, 0.012f, 0}),
                               Under(0.6f, 0.66f, {0.035f, 0.012f, 0})},
                      .finlets = 8, .pectoral = 0.06f, .beat = 0.06f, .stiffness = 3.0f,
                      .back = C(24, 58, 120), .side = C(160, 180, 200), .belly = C(230, 234, 238),
                      .fin = C(30, 50, 92), .tailColour = C(28, 48, 86), .finletColour = C(50, 70, 110),
                      .paint = [](FishPainter& p) { p.Bars(26, 0.15f, 0.84f, 0.08f, 0.75f, 0.3f, C(34, 74, 140), 0.75f, 0.25f); }},
                     {.school = 2, .minWeight = 15, .maxWeight = 100, .speed = 5.5f, .band = DepthBand::Shallow,
                      .flashing = 7, .croaking = 3, .strumming = 3, .period = 3}));
    // No flashing value is given, so that field keeps its default while croaking is set to 8, the
    // highest croaking in the table. The tail is Emarginate with a small fork of 0.12.
    v.push_back(Game({.type = "whiteseabass", .display = "White Sea Bass", .length = 3.8f, .depth = 0.24f, .width = 0.55f,
                      .peak = 0.36f, .nose = 0.7f, .peduncle = 0.14f, .bodyEnd = 0.82f, .tail = TailShape::Emarginate,
                      .tailSpan = 0.22f, .fork = 0.12f,
                      .fins = {Top(0.3f, 0.44f, {0.05f, 0.045f, 0.02f, 0}), Top(0.46f, 0.74f, {0.035f, 0.03f, 0.025f, 0}, 0.3f),
                               Under(0.6f, 0.7f, {0.035f, 0.02f, 0})},
                      .back = C(95, 100, 108), .side = C(175, 176, 172), .belly = C(232, 232, 226),
                      .fin = C(120, 116, 100), .tailColour = C(110, 108, 96),
                      .paint = [](FishPainter& p) {
                          // A thin line along the side, 0.02 wide across the body.
                          p.Band(0.3f, 0.32f, 0.18f, 0.82f, C(80, 84, 90), 0.5f, 0.01f);
                          // Spread from 0.05 to 0.35, so a few spots can fall on the line above;
                          // at strength 0.35 they darken it without hiding it.
                          p.Spots(20, 0.2f, 0.7f, 0.05f, 0.35f, 0.008f, C(70, 74, 80), 0.35f);
                          p.Gill(C(60, 60, 60));
                      }},
                     {.school = 3, .minWeight = 10, .maxWeight = 85, .speed = 2.6f, .band = DepthBand::Deep,
                      .croaking = 8, .strumming = 4, .period = 5}));
    // The second upper fin and the lower fin are the tall ones, 0.11 and 0.1, and lean 1.0, more
    // than any other fins in the table. Their yellow comes from the fin colour, which applies to
    // all the fins unless the paint routine changes one.
    v.push_back(Game({.type = "yellowfintuna", .display = "Yellowfin Tuna", .length = 5.8f, .depth = 0.26f, .width = 0.72f,
                      .peak = 0.4f, .nose = 0.75f, .peduncle = 0.06f, .bodyEnd = 0.83f, .tail = TailShape::Lunate,
                      .tailSpan = 0.3f, .fork = 0.3f,
                      .fins = {Top(0.27f, 0.4f, {0.06f, 0.035f, 0.02f, 0}), Top(0.45f, 0.51f, {0.11f, 0.03f, 0}, 1.0f),
                               Under(0.55f, 0.61f, {0.1f, 0.03f, 0}, 1.0f)},
                      .finlets = 8, .pectoral = 0.11f, .beat = 0.05f, .stiffness = 4.0f,
                      .back = C(18, 30, 80), .side = C(140, 150, 170), .belly = C(236, 236, 240),
                      .fin = C(226, 196, 52), .tailColour = C(40, 46, 80), .finletColour = C(236, 206, 48),
                      .paint = [](FishPainter& p) {
                          // Gives the first fin in the list the dark colour of the tail, leaving
                          // the other two yellow. It goes by list position, so reordering the fins
                          // would darken the wrong one.
                          p.FinColour(0, C(40, 46, 80));
                          p.Band(0.37f, 0.44f, 0.08f, 0.8f, C(232, 200, 62), 0.85f);
                          // Starts at 0.6 across, below the yellow stripe that ends at 0.44, so
                          // neither step covers the other.
                          p.Bars(16, 0.35f, 0.8f, 0.6f, 0.9f, 0.15f, C(250, 250, 255), 0.35f);
                      }},
                     {.school = 5, .minWeight = 30, .maxWeight = 330, .speed = 4.5f, .band = DepthBand::Middle,
                      .flashing = 7, .strumming = 4, .period = 4}));
    // One strong stripe from the snout to 0.82, just past bodyEnd at 0.81, so no bare strip is
    // left before the yellow tail. The tail shape is not named and stays at its default; only its
    // span and fork are set.
    v.push_back(Game({.type = "yellowtail", .display = "Yellowtail", .length = 3.8f, .depth = 0.2f, .width = 0.55f,
                      .peak = 0.36f, .nose = 0.8f, .peduncle = 0.09f, .bodyEnd = 0.81f, .tailSpan = 0.3f, .fork = 0.7f,
                      .fins = {Top(0.3f, 0.36f, {0.025f, 0.01f, 0}), Top(0.38f, 0.72f, {0.05f, 0.03f, 0.02f, 0.015f, 0}),
                               Under(0.52f, 0.72f, {0.035f, 0.02f, 0.01f, 0})},
                      .back = C(38, 80, 120), .side = C(190, 200, 206), .belly = C(240, 240, 238),
                      .fin = C(206, 186, 70), .tailColour = C(232, 200, 40),
                      .paint = [](FishPainter& p) { p.Band(0.42f, 0.5f, 0.0f, 0.82f, C(236, 200, 50), 0.9f); }},
                     {.school = 5, .minWeight = 10, .maxWeight = 100, .speed = 3.5f, .band = DepthBand::Middle,
                      .flashing = 5, .croaking = 4, .strumming = 7, .period = 4}));

    // ---- sharks
    auto sharkDesign = [](FishDesign d) {
        // These four values replace whatever the shark entry gave, so a tail, pelvic, beat or
        // stiffness written there has no effect. To vary one for a single shark, it has to be set
        // on the result of this helper.
        d.tail = TailShape::Shark;
        d.pelvic = 0.04f;
        d.beat = 0.08f;
        d.stiffness = 1.6f;
        // The capture copies the entry's own routine before d.paint is replaced. Calling through d
        // instead would refer to a parameter that is gone once the helper returns.
        d.paint = [paint = d.paint](FishPainter& p) {
            // The blue and bull sharks have no paint routine, and calling an empty one would
            // throw.
            if (paint) paint(p);
            // Drawn last so that no entry's paint covers the slits. The colour comes from the
            // design in use, so each shark gets its own darker shade: a side of 108, 114, 120
            // gives about 59, 63, 66.
            p.GillSlits(Scale(p.Design().side, 0.55f));
        };
        return d;
    };
    // The longest fish in the table, 14, and the heaviest, up to 3500. In RenderFrames a model
    // this long is pushed back by 1.5 for each unit over 4, about 15 units more, on top of the 12
    // that each shark gets.
    v.push_back(Shark(sharkDesign({.type = "whiteshark", .display = "Great White Shark", .length = 14, .depth = 0.25f,
                                   .width = 0.9f, .peak = 0.36f, .nose = 0.6f, .peduncle = 0.1f, .bodyEnd = 0.78f,
                                   .tailSpan = 0.34f,
                                   .fins = {Top(0.34f, 0.46f, {0.1f, 0.06f, 0.02f, 0}, 0.35f), Top(0.72f, 0.74f, {0.015f, 0}),
                                            Under(0.7f, 0.72f, {0.012f, 0})},
                                   .pectoral = 0.17f,
                                   .back = C(84, 90, 96), .side = C(108, 114, 120), .belly = C(236, 236, 236),
                                   .fin = C(80, 86, 92), .tailColour = C(78, 84, 90),
                                   .paint = [](FishPainter& p) {
                                       // Repeats the belly colour at full strength from 0.55 down,
                                       // so white begins near mid-side with a narrow edge of 0.02
                                       // in place of a long blend.
                                       p.Band(0.55f, 1.0f, 0.0f, 0.78f, C(236, 236, 236), 1.0f, 0.02f);
                                   }}),
                      {.school = 1, .minWeight = 1000, .maxWeight = 3500, .speed = 3.2f, .band = DepthBand::Deep,
                       .croaking = 3, .strumming = 3, .period = 9}));
    // The 14 bars run from the back to mid-side and span 0.54 of the length, about one each 0.039.
    // Its nose of 0.45 is well below the blue shark's 0.9.
    v.push_back(Shark(sharkDesign({.type = "tigershark", .display = "Tiger Shark", .length = 11, .depth = 0.2f,
                                   .width = 0.85f, .peak = 0.35f, .nose = 0.45f, .peduncle = 0.08f, .bodyEnd = 0.72f,
                                   .tailSpan = 0.3f,
                                   .fins = {Top(0.32f, 0.42f, {0.08f, 0.05f, 0.015f, 0}, 0.4f), Top(0.62f, 0.64f, {0.02f, 0}),
                                            Under(0.62f, 0.64f, {0.015f, 0})},
                                   .pectoral = 0.15f,
                                   .back = C(96, 100, 88), .side = C(132, 132, 120), .belly = C(226, 224, 214),
                                   .fin = C(90, 94, 82), .tailColour = C(88, 92, 80),
                                   .paint = [](FishPainter& p) { p.Bars(14, 0.22f, 0.76f, 0.0f, 0.5f, 0.25f, C(58, 60, 52), 0.7f, 0.4f); }}),
                      {.school = 1, .minWeight = 400, .maxWeight = 1400, .speed = 3.0f, .band = DepthBand::Deep,
                       .croaking = 4, .strumming = 3, .period = 9}));
    // Has no paint routine, so the gill slits are the only step run on it. The body is the
    // slimmest of the sharks, 0.14, and the pectoral fins the largest in the table, 0.2.
    v.push_back(Shark(sharkDesign({.type = "blueshark", .display = "Blue Shark", .length = 8.5f, .depth = 0.14f,
                                   .width = 0.75f, .peak = 0.4f, .nose = 0.9f, .peduncle = 0.07f, .bodyEnd = 0.72f,
                                   .tailSpan = 0.22f,
                                   .fins = {Top(0.38f, 0.46f, {0.06f, 0.035f, 0.01f, 0}, 0.4f), Top(0.62f, 0.64f, {0.015f, 0}),
                                            Under(0.62f, 0.64f, {0.012f, 0})},
                                   .pectoral = 0.2f, .eye = 1.3f,
                                   .back = C(30, 60, 150), .side = C(70, 110, 190), .belly = C(235, 238, 240),
                                   .fin = C(36, 66, 150), .tailColour = C(32, 60, 140)}),
                      {.school = 2, .minWeight = 60, .maxWeight = 400, .speed = 3.4f, .band = DepthBand::Middle,
                       .croaking = 3, .strumming = 2, .period = 8}));
    // Also without a paint routine. It shares its length of 8.5 with the blue shark but is far
    // deeper, 0.25 against 0.14, so the two should stay easy to tell apart by outline alone.
    v.push_back(Shark(sharkDesign({.type = "bullshark", .display = "Bull Shark", .length = 8.5f, .depth = 0.25f,
                                   .width = 0.9f, .peak = 0.33f, .nose = 0.4f, .peduncle = 0.09f, .bodyEnd = 0.73f,
                                   .tailSpan = 0.28f,
                                   .fins = {Top(0.3f, 0.4f, {0.09f, 0.05f, 0.015f, 0}, 0.4f), Top(0.62f, 0.65f, {0.025f, 0}),
                                            Under(0.62f, 0.65f, {0.02f, 0})},
                                   .pectoral = 0.16f,
                                   .back = C(100, 104, 100), .side = C(140, 142, 136), .belly = C(232, 232, 228),
                                   .fin = C(96, 100, 96), .tailColour = C(92, 96, 92)}),
                      {.school = 1, .minWeight = 200, .maxWeight = 500, .speed = 3.0f, .band = DepthBand::Deep,
                       .croaking = 4, .strumming = 3, .period = 8}));
    // The two upper fins are nearly equal, 0.06 and 0.055 high, and the lower one is almost as
    // large; the other sharks have only a tiny second fin. The spots keep to the rear, from 0.35
    // to 0.72 along the fish, which is where the body ends.
    v.push_back(Shark(sharkDesign({.type = "raggedtooth", .display = "Ragged-tooth Shark", .length = 8.5f,
                                   .depth = 0.21f, .width = 0.8f, .peak = 0.4f, .nose = 0.6f, .peduncle = 0.09f,
                                   .bodyEnd = 0.72f, .tailSpan = 0.25f,
                                   .fins = {Top(0.4f, 0.47f, {0.06f, 0.035f, 0.01f, 0}, 0.4f),
                                            Top(0.57f, 0.63f, {0.055f, 0.03f, 0.01f, 0}, 0.4f),
                                            Under(0.61f, 0.67f, {0.045f, 0.02f, 0}, 0.4f)},
                                   .pectoral = 0.13f, .eye = 0.8f,
                                   .back = C(146, 126, 96), .side = C(176, 160, 130), .belly = C(226, 220, 206),
                                   .fin = C(140, 120, 92), .tailColour = C(136, 116, 88),
                                   .paint = [](FishPainter& p) { p.Spots(40, 0.35f, 0.72f, 0.05f, 0.55f, 0.008f, C(112, 80, 58), 0.8f); }}),
                      {.school = 2, .minWeight = 150, .maxWeight = 350, .speed = 2.6f, .band = DepthBand::Deep,
                       .croaking = 3, .strumming = 2, .period = 9}));
    // The smallest shark, 6.0 long. Its only marking of its own is the dark tail edge; the gill
    // slits are added after it by the shared helper.
    v.push_back(Shark(sharkDesign({.type = "reefshark", .display = "Grey Reef Shark", .length = 6.0f, .depth = 0.2f,
                                   .width = 0.8f, .peak = 0.36f, .nose = 0.55f, .peduncle = 0.08f, .bodyEnd = 0.73f,
                                   .tailSpan = 0.28f,
                                   .fins = {Top(0.34f, 0.43f, {0.08f, 0.045f, 0.015f, 0}, 0.4f), Top(0.62f, 0.64f, {0.02f, 0}),
                                            Under(0.62f, 0.64f, {0.015f, 0})},
                                   .pectoral = 0.15f,
                                   .back = C(94, 100, 106), .side = C(130, 136, 142), .belly = C(230, 230, 230),
                                   .fin = C(90, 96, 102), .tailColour = C(88, 94, 100),
                                   .paint = [](FishPainter& p) { p.TailEdge(C(20, 20, 24), 0.2f); }}),
                      {.school = 2, .minWeight = 30, .maxWeight = 75, .speed = 3.4f, .band = DepthBand::Middle,
                       .croaking = 4, .strumming = 4, .period = 7}));

    // ---- reef fish
    v.push_back(Reef({.type = "garibaldi", .display = "Garibaldi", .length = 1.1f, .depth = 0.45f, .width = 0.45f,
                      .peak = 0.35f, .nose = 0.5f, .peduncle = 0.22f, .bodyEnd = 0.78f, .tail = TailShape::Emarginate,
                      .tailSpan = 0.36f, .fork = 0.2f,
                      .fins = {Top(0.3f, 0.72f, {0.09f, 0.1f, 0.1f, 0.07f, 0}, 0.3f), Under(0.55f, 0.74f, {0.08f, 0.07f, 0}, 0.3f)},
                      .pectoral = 0.12f, .eye = 1.3f, .beat = 0.1f,
                      .back = C(240, 104, 18), .side = C(246, 116, 22), .belly = C(250, 140, 40),
                      .fin = C(236, 98, 16), .tailColour = C(236, 98, 16)},
                     {.school = 6, .minWeight = 1, .maxWeight = 2, .speed = 1.6f, .band = DepthBand::Deep,
                      .flashing = -2, .period = 3}));
    // Large pale spots of size 0.03 on a darker body, kept above mid-side by the range 0 to 0.5
    // across. bodyEnd is left at its default, as in some other entries here, so changing that
    // default would reshape this fish too.
    v.push_back(Reef({.type = "kelpbass", .display = "Kelp Bass", .length = 1.8f, .depth = 0.3f, .width = 0.5f,
                      .peak = 0.36f, .nose = 0.7f, .peduncle = 0.16f, .tail = TailShape::Rounded, .tailSpan = 0.25f,
                      .fins = {Top(0.28f, 0.48f, {0.07f, 0.06f, 0.03f, 0}), Top(0.5f, 0.68f, {0.05f, 0.04f, 0}),
                               Under(0.58f, 0.68f, {0.05f, 0.03f, 0})},
                      .back = C(92, 80, 54), .side = C(122, 112, 80), .belly = C(204, 194, 162),
                      .fin = C(110, 96, 62), .tailColour = C(100, 90, 60),
                      .paint = [](FishPainter& p) { p.Spots(26, 0.15f, 0.75f, 0.05f, 0.5f, 0.03f, C(214, 204, 172), 0.7f); }},
                     {.school = 4, .minWeight = 1, .maxWeight = 7, .speed = 2.0f, .band = DepthBand::Deep,
                      .croaking = 2, .strumming = 3, .period = 4}));
    // The body is coloured red throughout and the dark parts are painted over it, so the red
    // middle is simply what the two dark bands leave bare.
    v.push_back(Reef({.type = "sheephead", .display = "Sheephead", .length = 2.6f, .depth = 0.32f, .width = 0.5f,
                      .peak = 0.3f, .nose = 0.5f, .peduncle = 0.18f, .tail = TailShape::Rounded, .tailSpan = 0.26f,
                      .fins = {Top(0.28f, 0.74f, {0.06f, 0.055f, 0.05f, 0}, 0.3f), Under(0.56f, 0.74f, {0.05f, 0.045f, 0}, 0.3f)},
                      .back = C(196, 68, 58), .side = C(206, 76, 64), .belly = C(214, 96, 86),
                      .fin = C(30, 26, 26), .tailColour = C(26, 22, 22),
                      .paint = [](FishPainter& p) {
                          // Covers the head over its full height, 0 to 0.3 along the fish.
                          p.Band(0.0f, 1.0f, 0.0f, 0.3f, C(24, 22, 22), 1.0f, 0.02f);
                          // The rear band starts at 0.64, which leaves 0.3 to 0.64 in the red of
                          // the body.
                          p.Band(0.0f, 1.0f, 0.64f, 0.85f, C(24, 22, 22), 1.0f, 0.02f);
                          // The white chin lies wholly inside the head band, which is painted at
                          // full strength, so this step must come after it or the chin would
                          // vanish.
                          p.Band(0.75f, 1.0f, 0.02f, 0.16f, C(236, 236, 230), 1.0f, 0.02f);
                      }},
                     {.school = 2, .minWeight = 3, .maxWeight = 20, .speed = 1.8f, .band = DepthBand::Deep, .period = 4}));
    // Smallest and largest weight are both 1, as for the butterflyfish and the yellow tang, so
    // code that picks a weight must accept a range of no width. Flashing is negative here, which
    // means the field has to stay signed.
    v.push_back(Reef({.type = "blacksmith", .display = "Blacksmith", .length = 0.9f, .depth = 0.34f, .width = 0.45f,
                      .peak = 0.35f, .nose = 0.7f, .peduncle = 0.14f, .bodyEnd = 0.78f, .tailSpan = 0.32f, .fork = 0.6f,
                      .fins = {Top(0.3f, 0.7f, {0.07f, 0.06f, 0.05f, 0}, 0.4f), Under(0.55f, 0.7f, {0.06f, 0.04f, 0})},
                      .back = C(42, 58, 86), .side = C(54, 72, 104), .belly = C(86, 104, 130),
                      .fin = C(40, 52, 76), .tailColour = C(40, 52, 76),
                      .paint = [](FishPainter& p) { p.Spots(18, 0.45f, 0.78f, 0.0f, 0.5f, 0.012f, C(16, 18, 24), 0.9f); }},
                     {.school = 10, .minWeight = 1, .maxWeight = 1, .speed = 1.8f, .band = DepthBand::Middle,
                      .flashing = -2, .period = 3}));
    // The eye of 1.6 is the largest in the table. Its school of 10 is matched only by the
    // blacksmith.
    v.push_back(Reef({.type = "bigeyetrevally", .display = "Bigeye Trevally", .length = 2.0f, .depth = 0.32f,
                      .width = 0.45f, .peak = 0.32f, .nose = 0.6f, .peduncle = 0.1f, .tailSpan = 0.32f, .fork = 0.6f,
                      .fins = {Top(0.3f, 0.37f, {0.04f, 0}), Top(0.4f, 0.72f, {0.08f, 0.03f, 0.02f, 0}, 0.8f),
                               Under(0.5f, 0.72f, {0.06f, 0.025f, 0}, 0.8f)},
                      .eye = 1.6f,
                      .back = C(80, 96, 112), .side = C(186, 196, 206), .belly = C(226, 230, 236),
                      .fin = C(92, 102, 112), .tailColour = C(170, 160, 90),
                      .paint = [](FishPainter& p) { p.Gill(C(20, 20, 20), 0.9f); }},
                     {.school = 10, .minWeight = 2, .maxWeight = 12, .speed = 2.4f, .band = DepthBand::Middle,
                      .flashing = 2, .period = 3}));
    // Pink fins stand against a green body and a blue tail, each from its own colour field, so the
    // paint routine has to deal only with the body.
    v.push_back(Reef({.type = "parrotfish", .display = "Parrotfish", .length = 2.0f, .depth = 0.33f, .width = 0.5f,
                      .peak = 0.4f, .nose = 0.45f, .peduncle = 0.2f, .tail = TailShape::Emarginate, .tailSpan = 0.3f,
                      .fork = 0.2f,
                      .fins = {Top(0.26f, 0.74f, {0.05f, 0.05f, 0.045f, 0}, 0.3f), Under(0.58f, 0.74f, {0.05f, 0.04f, 0}, 0.3f)},
                      .back = C(30, 150, 120), .side = C(62, 172, 150), .belly = C(122, 192, 170),
                      .fin = C(200, 92, 160), .tailColour = C(40, 120, 200),
                      .paint = [](FishPainter& p) {
                          // Sixteen narrow bars over the full height, starting at 0.2 along the
                          // fish.
                          p.Bars(16, 0.2f, 0.78f, 0.0f, 1.0f, 0.08f, C(220, 122, 160), 0.5f, 0.2f);
                          // A pink cheek mark that ends at 0.18, ahead of the bars, so the order
                          // of the two steps does not matter.
                          p.Band(0.55f, 0.7f, 0.0f, 0.18f, C(230, 130, 150), 0.8f);
                      }},
                     {.school = 4, .minWeight = 2, .maxWeight = 15, .speed = 1.8f, .band = DepthBand::Deep, .period = 4}));
    // The single mark is a small pale bar under the eye region, 0.04 wide across the body and 0.08
    // long. The narrow 0.01 edge keeps so small a patch from fading away.
    v.push_back(Reef({.type = "snapper", .display = "Dog Snapper", .length = 1.9f, .depth = 0.3f, .width = 0.5f,
                      .peak = 0.36f, .nose = 0.75f, .peduncle = 0.16f, .tail = TailShape::Emarginate, .tailSpan = 0.25f,
                      .fork = 0.2f,
                      .fins = {Top(0.3f, 0.7f, {0.06f, 0.05f, 0.04f, 0}), Under(0.56f, 0.7f, {0.05f, 0.035f, 0})},
                      .back = C(150, 62, 50), .side = C(202, 110, 90), .belly = C(232, 200, 190),
                      .fin = C(200, 90, 70), .tailColour = C(180, 80, 64),
                      .paint = [](FishPainter& p) { p.Band(0.45f, 0.49f, 0.06f, 0.14f, C(240, 236, 230), 0.9f, 0.01f); }},
                     {.school = 6, .minWeight = 2, .maxWeight = 20, .speed = 2.0f, .band = DepthBand::Middle,
                      .strumming = 2, .period = 4}));
    // By far the heaviest reef entry, up to 200, and the longest at 4.5, yet it goes through Reef
    // and so has the same 128 by 64 texture as the small fish. Its spots are large, 0.03, so they
    // still read at that size.
    v.push_back(Reef({.type = "potatobass", .display = "Potato Bass", .length = 4.5f, .depth = 0.3f, .width = 0.6f,
                      .peak = 0.38f, .nose = 0.6f, .peduncle = 0.2f, .bodyEnd = 0.82f, .tail = TailShape::Rounded,
                      .tailSpan = 0.24f,
                      .fins = {Top(0.3f, 0.72f, {0.05f, 0.045f, 0.04f, 0.03f, 0}, 0.3f), Under(0.6f, 0.72f, {0.05f, 0.03f, 0})},
                      .eye = 0.8f, .beat = 0.05f,
                      .back = C(196, 190, 174), .side = C(206, 200, 184), .belly = C(222, 218, 206),
                      .fin = C(160, 150, 130), .tailColour = C(150, 140, 120),
                      .paint = [](FishPainter& p) { p.Spots(34, 0.05f, 0.82f, 0.0f, 0.9f, 0.03f, C(66, 60, 54), 0.9f); }},
                     {.school = 1, .minWeight = 40, .maxWeight = 200, .speed = 1.5f, .band = DepthBand::Deep,
                      .croaking = 2, .strumming = 2, .period = 6}));
    // The spots keep to the upper third, 0 to 0.3 across, and at size 0.01 are a third as large as
    // those on the potato bass.
    v.push_back(Reef({.type = "slinger", .display = "Slinger", .length = 1.5f, .depth = 0.38f, .width = 0.4f,
                      .peak = 0.35f, .nose = 0.6f, .peduncle = 0.14f, .tailSpan = 0.3f, .fork = 0.45f,
                      .fins = {Top(0.32f, 0.72f, {0.08f, 0.06f, 0.04f, 0}, 0.4f), Under(0.56f, 0.72f, {0.05f, 0.03f, 0})},
                      .back = C(214, 110, 124), .side = C(232, 140, 148), .belly = C(236, 196, 196),
                      .fin = C(226, 120, 130), .tailColour = C(220, 114, 126),
                      .paint = [](FishPainter& p) { p.Spots(30, 0.1f, 0.75f, 0.0f, 0.3f, 0.01f, C(90, 150, 230), 0.9f); }},
                     {.school = 8, .minWeight = 1, .maxWeight = 6, .speed = 2.0f, .band = DepthBand::Middle, .period = 3}));
    // The deepest body in the table, 0.6, with a width of only 0.3, which makes a flat disc. The
    // fins add height at the rear, where the yellow paint meets the yellow of the fins and tail.
    v.push_back(Reef({.type = "butterflyfish", .display = "Butterflyfish", .length = 0.8f, .depth = 0.6f, .width = 0.3f,
                      .peak = 0.45f, .nose = 0.9f, .peduncle = 0.22f, .bodyEnd = 0.82f, .tail = TailShape::Rounded,
                      .tailSpan = 0.3f,
                      .fins = {Top(0.35f, 0.78f, {0.1f, 0.12f, 0.1f, 0}, 0.3f), Under(0.55f, 0.78f, {0.1f, 0.1f, 0}, 0.3f)},
                      .pectoral = 0.1f, .beat = 0.1f,
                      .back = C(240, 238, 232), .side = C(242, 240, 234), .belly = C(244, 242, 236),
                      .fin = C(246, 200, 40), .tailColour = C(246, 200, 40),
                      .paint = [](FishPainter& p) {
                          // Covers the rear up to bodyEnd at 0.82, so yellow runs into the tail
                          // without a gap. The 0.03 edge softens the change from white.
                          p.Band(0.0f, 1.0f, 0.55f, 0.82f, C(246, 200, 40), 1.0f, 0.03f);
                          // A dark upright bar near the snout, over the full height; its sharper
                          // 0.01 edge keeps it narrow.
                          p.Band(0.0f, 1.0f, 0.06f, 0.12f, C(20, 20, 20), 1.0f, 0.01f);
                          // Ends at 0.55, where the yellow begins, so the thin bars mark only the
                          // white part.
                          p.Bars(7, 0.2f, 0.55f, 0.1f, 0.9f, 0.12f, C(120, 110, 100), 0.5f, 0.3f);
                      }},
                     {.school = 2, .minWeight = 1, .maxWeight = 1, .speed = 1.4f, .band = DepthBand::Deep, .period = 3}));
    // Two short separate fins above, 0.3 to 0.4 and 0.5 to 0.6, where many reef entries have one
    // long fin. The stripe ends at 0.8 and is close in hue to the tail colour.
    v.push_back(Reef({.type = "goatfish", .display = "Goatfish", .length = 1.2f, .depth = 0.2f, .width = 0.6f,
                      .peak = 0.35f, .nose = 0.65f, .peduncle = 0.12f, .tailSpan = 0.26f, .fork = 0.6f,
                      .fins = {Top(0.3f, 0.4f, {0.07f, 0.04f, 0}), Top(0.5f, 0.6f, {0.05f, 0.03f, 0}), Under(0.56f, 0.64f, {0.04f, 0.02f, 0})},
                      .back = C(200, 170, 110), .side = C(230, 220, 190), .belly = C(246, 242, 232),
                      .fin = C(230, 200, 120), .tailColour = C(226, 196, 110),
                      .paint = [](FishPainter& p) { p.Band(0.44f, 0.52f, 0.05f, 0.8f, C(242, 202, 60), 0.9f); }},
                     {.school = 6, .minWeight = 1, .maxWeight = 3, .speed = 1.8f, .band = DepthBand::Deep, .period = 3}));
    // The only reef fish with a Lunate tail. It has no paint routine, so whatever uses a design
    // must cope with an empty one; the garibaldi and the yellow tang are the same in this.
    v.push_back(Reef({.type = "unicornfish", .display = "Unicornfish", .length = 1.7f, .depth = 0.35f, .width = 0.4f,
                      .peak = 0.4f, .nose = 0.45f, .peduncle = 0.1f, .bodyEnd = 0.82f, .tail = TailShape::Lunate,
                      .tailSpan = 0.3f, .fork = 0.5f,
                      .fins = {Top(0.3f, 0.78f, {0.06f, 0.06f, 0.05f, 0}, 0.3f), Under(0.5f, 0.78f, {0.06f, 0.05f, 0}, 0.3f)},
                      .back = C(110, 116, 106), .side = C(140, 146, 136), .belly = C(170, 170, 160),
                      .fin = C(90, 110, 140), .tailColour = C(90, 100, 120)},
                     {.school = 6, .minWeight = 2, .maxWeight = 8, .speed = 2.0f, .band = DepthBand::Middle, .period = 3}));
    // The shortest fish in the table, 0.7. Back, side and belly are nearly the same yellow,
    // differing by at most 20 in a channel, so the fish looks almost flat in colour without any
    // paint step.
    v.push_back(Reef({.type = "yellowtang", .display = "Yellow Tang", .length = 0.7f, .depth = 0.55f, .width = 0.3f,
                      .peak = 0.45f, .nose = 0.8f, .peduncle = 0.2f, .bodyEnd = 0.82f, .tail = TailShape::Rounded,
                      .tailSpan = 0.34f,
                      .fins = {Top(0.3f, 0.78f, {0.11f, 0.12f, 0.1f, 0}, 0.3f), Under(0.52f, 0.78f, {0.11f, 0.1f, 0}, 0.3f)},
                      .pectoral = 0.1f, .beat = 0.1f,
                      .back = C(250, 214, 20), .side = C(252, 220, 26), .belly = C(252, 226, 40),
                      .fin = C(248, 208, 16), .tailColour = C(248, 208, 16)},
                     {.school = 8, .minWeight = 1, .maxWeight = 1, .speed = 1.4f, .band = DepthBand::Deep,
                      .flashing = -2, .period = 3}));
    // Ninety spots, the most in the table, but of size 0.005, the smallest. They go on at full
    // strength because at that size a weaker blue would be lost against the red.
    v.push_back(Reef({.type = "coraltrout", .display = "Coral Trout", .length = 2.6f, .depth = 0.27f, .width = 0.55f,
                      .peak = 0.38f, .nose = 0.65f, .peduncle = 0.18f, .bodyEnd = 0.82f, .tail = TailShape::Emarginate,
                      .tailSpan = 0.24f, .fork = 0.1f,
                      .fins = {Top(0.3f, 0.72f, {0.05f, 0.045f, 0.04f, 0}, 0.3f), Under(0.58f, 0.72f, {0.05f, 0.03f, 0})},
                      .back = C(196, 48, 44), .side = C(214, 70, 60), .belly = C(230, 120, 100),
                      .fin = C(200, 56, 50), .tailColour = C(190, 50, 46),
                      .paint = [](FishPainter& p) { p.Spots(90, 0.05f, 0.82f, 0.0f, 0.95f, 0.005f, C(70, 140, 232), 1.0f); }},
                     {.school = 2, .minWeight = 3, .maxWeight = 30, .speed = 1.8f, .band = DepthBand::Deep,
                      .croaking = 2, .strumming = 3, .period = 4}));
    // The dark mark is made of two bands that overlap, so their ranges have to be changed
    // together.
    v.push_back(Reef({.type = "surgeonfish", .display = "Palette Surgeonfish", .length = 1.0f, .depth = 0.45f,
                      .width = 0.35f, .peak = 0.42f, .nose = 0.8f, .peduncle = 0.16f, .bodyEnd = 0.82f,
                      .tail = TailShape::Emarginate, .tailSpan = 0.32f, .fork = 0.15f,
                      .fins = {Top(0.3f, 0.78f, {0.08f, 0.08f, 0.07f, 0}, 0.3f), Under(0.5f, 0.78f, {0.08f, 0.07f, 0}, 0.3f)},
                      .pectoral = 0.1f, .beat = 0.09f,
                      .back = C(28, 66, 198), .side = C(34, 76, 210), .belly = C(60, 110, 220),
                      .fin = C(20, 40, 120), .tailColour = C(242, 212, 40),
                      .paint = [](FishPainter& p) {
                          // The upper part, 0.12 to 0.3 across, running from 0.15 to 0.75 along
                          // the fish.
                          p.Band(0.12f, 0.3f, 0.15f, 0.75f, C(18, 18, 36), 1.0f, 0.02f);
                          // Starts at 0.3 across, exactly where the upper band ends, and shares
                          // 0.6 to 0.75 along the fish with it. The two therefore join into one
                          // shape that bends down toward the tail.
                          p.Band(0.3f, 0.55f, 0.6f, 0.8f, C(18, 18, 36), 1.0f, 0.02f);
                      }},
                     {.school = 6, .minWeight = 1, .maxWeight = 2, .speed = 1.6f, .band = DepthBand::Middle,
                      .flashing = -2, .period = 3}));
    return v;
}

} // namespace

// The table is built on the first call, and the language makes that safe when several threads
// arrive at once. It is const and lives until the program ends, so references and pointers into it
// stay valid.
const std::vector<FishSpecies>& AllSpecies() {
    static const std::vector<FishSpecies> all = Build();
    return all;
}

// Ignores case and returns a pointer into the shared table, which the caller must not delete. A
// name that is not in the table gives null, and so does an empty one, since each entry has a type.
const FishSpecies* FindFishSpecies(std::string_view type) {
    auto lower = [](std::string_view s) {
        std::string r(s);
        // As elsewhere with std::tolower, the byte has to be unsigned before the call, because a
        // negative char is outside the range it accepts.
        for (char& c : r) c = char(std::tolower((unsigned char)c));
        return r;
    };
    std::string want = lower(type);
    // A plain search in table order that lowers each type as it goes, so the first match wins and
    // a repeated type would hide the later entry. Copying a few dozen short names is cheap, but a
    // caller in a tight loop should keep the pointer.
    for (const FishSpecies& s : AllSpecies())
        if (lower(s.design.type) == want) return &s;
    return nullptr;
}

} // namespace content::world
