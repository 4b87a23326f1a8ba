// Points, rectangles and colours of the toolkit. Coordinates are pixels, y grows downwards;
// a rectangle holds the pixels left <= x < right, top <= y < bottom.
#pragma once

#include <algorithm>
#include <cstdint>

struct CPoint {
    int h = 0;  // x
    int v = 0;  // y

    constexpr CPoint() = default;
    constexpr CPoint(int x, int y) : h(x), v(y) { }
    // Changes the point itself and returns it, so callers that need the old position copy it
    // first.
    CPoint& offset(int dx, int dy)
    {
        h += dx;
        v += dy;
        return *this;
    }
    bool operator==(const CPoint& other) const { return h == other.h && v == other.v; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }
};

// Nothing puts the edges in order: a rectangle with right below left is kept as given, has a
// negative width and counts as empty.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) { }
    // The second point is a size, not a corner: (10, 20) with (30, 40) gives right 40 and bottom
    // 60.
    CRect(const CPoint& origin, const CPoint& size)
        : left(origin.h), top(origin.v), right(origin.h + size.h), bottom(origin.v + size.v)
    {
    }

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    CRect& offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    // Shifts by the distance from the present corner, so width and height stay the same.
    CRect& moveTo(int x, int y) { return offset(x - left, y - top); }
    // Inside the pixels the rectangle covers (right and bottom edges excluded).
    bool pointInside(const CPoint& p) const { return p.h >= left && p.h < right && p.v >= top && p.v < bottom; }
    // Inside or on any of the four edges.
    bool pointInsideWithEdges(const CPoint& p) const
    {
        return p.h >= left && p.h <= right && p.v >= top && p.v <= bottom;
    }
    // The comparisons are strict, so rectangles that only share an edge, such as 0 to 10 and 10 to
    // 20, do not overlap.
    bool rectOverlap(const CRect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    CRect intersected(const CRect& other) const
    {
        CRect r(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom));
        // Rectangles that lie apart would give reversed edges: 0 to 10 with 20 to 30 yields left
        // 20 and right 10. Collapsing to the left top corner makes both width and height 0 instead
        // of negative.
        if (r.isEmpty())
            return CRect(r.left, r.top, r.left, r.top);
        return r;
    }
    CRect united(const CRect& other) const
    {
        // An empty side is ignored; otherwise a default rectangle at (0, 0) would stretch the
        // result to the origin. If both are empty, the other one is returned.
        if (isEmpty())
            return other;
        if (other.isEmpty())
            return *this;
        // The smallest rectangle around both, which may include pixels that neither of them
        // covers.
        return CRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                     std::max(bottom, other.bottom));
    }
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }
};

struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    // Because of this default, a colour built without values is opaque black.
    uint8_t alpha = 255;  // 255 opaque

    bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const CColor& o) const { return !(*this == o); }
};

inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
// White with alpha 0; it differs from kWhiteCColor because the comparison includes alpha.
inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
// Pixels of this colour are left out by CBitmap::drawTransparent.
inline constexpr CColor kTransparentKeyCColor{255, 0, 255, 255};

// The product's field look: the editor's name field and program menu, and the dialogs and
// menus the toolkit draws, fill with this and write in that (the artwork paints the panel
// under the name field in the fill, editor/EditorLayout.h).
inline constexpr CColor kFieldBackCColor{207, 222, 235, 255};
inline constexpr CColor kFieldTextCColor{76, 76, 72, 255};
