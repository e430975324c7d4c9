// Dialog units to pixels with the base units of the template's font.
#include "platform/res/Resources.h"
#include "platform/res/FontMetrics.h"

#include <map>
#include <mutex>

namespace platform::res {

namespace {

// Base units when no font can be found or loaded at all: those of the classic 8-point dialog
// font, which make a 428 x 294 template about 640 x 480 pixels.
constexpr int kFallbackBaseX = 6;
constexpr int kFallbackBaseY = 13;

// Rounded a * b / c, halves away from zero.
int MulDiv(int a, int b, int c) {
    int64_t p = int64_t(a) * b;
    int64_t q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
    return static_cast<int>(q);
}

} // namespace

SIZE DialogBaseUnits(const DialogTemplate& t) {
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, SIZE> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto key = std::make_pair(t.fontFace, t.fontPointSize);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    SIZE units{kFallbackBaseX, kFallbackBaseY};
    FontMetrics m;
    if (t.fontPointSize > 0 && MeasureFont(t.fontFace, PointsToPixels(t.fontPointSize), 400, false, m))
        units = SIZE{m.averageCharWidth, m.height};
    cache.emplace(key, units);
    return units;
}

RECT DialogUnitsToPixels(const DialogTemplate& t, int x, int y, int cx, int cy) {
    SIZE base = DialogBaseUnits(t);
    RECT r;
    r.left = MulDiv(x, base.cx, 4);
    r.top = MulDiv(y, base.cy, 8);
    r.right = r.left + MulDiv(cx, base.cx, 4);
    r.bottom = r.top + MulDiv(cy, base.cy, 8);
    return r;
}

} // namespace platform::res
