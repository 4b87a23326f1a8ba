// Zoom levels of the editor. Views, hit areas and drags work in editor units (the 100 %
// layout); a draw context maps them to device pixels at its level. Every edge lands on
// the pixel nearest its exact place (half up), so neighbouring areas tile without gaps,
// and the artwork of each level is drawn for exactly those pixels (resources/art).
#pragma once

#include "gui/CGeometry.h"

// The levels in percent, rising from 100 (the artwork build reads this line).
inline constexpr int kZoomLevels[] = {100, 125, 150, 175, 200, 250, 300};
inline constexpr int kNumZoomLevels = static_cast<int>(sizeof(kZoomLevels) / sizeof(kZoomLevels[0]));

inline bool isZoomLevel(int percent)
{
    for (int level : kZoomLevels)
        if (level == percent)
            return true;
    return false;
}

// The largest level that does not exceed `scale` (1.0 = 100 %), 100 below that.
inline int zoomLevelForScale(double scale)
{
    int chosen = kZoomLevels[0];
    for (int level : kZoomLevels)
        if (level <= scale * 100.0 + 1e-6)
            chosen = level;
    return chosen;
}

namespace zoom {

inline int floorDiv(long long a, long long b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

// Editor units to device pixels (an edge) at `percent`.
inline int toDevice(int units, int percent) { return floorDiv(static_cast<long long>(units) * percent + 50, 100); }
inline CRect toDevice(const CRect& r, int percent)
{
    return CRect(toDevice(r.left, percent), toDevice(r.top, percent), toDevice(r.right, percent),
                 toDevice(r.bottom, percent));
}
inline CPoint toDevice(const CPoint& p, int percent) { return CPoint(toDevice(p.h, percent), toDevice(p.v, percent)); }
// The editor unit that holds device pixel `pixel`.
inline int toUnits(int pixel, int percent) { return floorDiv(static_cast<long long>(pixel) * 100 + 49, percent); }
inline CPoint toUnits(const CPoint& p, int percent) { return CPoint(toUnits(p.h, percent), toUnits(p.v, percent)); }
// A length (line width, font height) at `percent`, at least 1 for a positive one.
inline int scaleLength(int units, int percent)
{
    const int scaled = toDevice(units, percent);
    return units > 0 && scaled < 1 ? 1 : scaled;
}

}  // namespace zoom
