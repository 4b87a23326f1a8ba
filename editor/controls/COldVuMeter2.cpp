/*
 * Draws a needle between two pictures and reports left clicks to the listener. needleStrokes()
 * turns the value into five line segments in window pixels. draw() builds the whole image
 * offscreen in the order face, needle, cover, then copies the face's rectangle to the window. The
 * control holds a reference to both bitmaps from construction to destruction.
 */
#include "editor/controls/COldVuMeter2.h"

#include "gui/CBitmap.h"

#include <cmath>

std::array<NeedleStroke, 5> needleStrokes(float value, const CPoint& pivot, float innerRadius, float outerRadius)
{
    const double pi = 3.14159265358979323846;
    // The angle falls linearly by 60 degrees over the value range, so 0.5 stands upright at 90
    // degrees. With the pivot at row 155 and an outer radius of 86, the unshifted tip is then at
    // row 155 - 86 = 69.
    const double angle = (120.0 / 180.0) * pi - (pi * 60.0 / 180.0) * static_cast<double>(value);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double r1 = innerRadius;
    const double r2 = outerRadius;
    // Five one-pixel strokes, shifted by these sub-pixel amounts, make a needle about two
    // pixels thick.
    static constexpr double kShifts[5][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}, {0.5, 0.5}};
    std::array<NeedleStroke, 5> strokes;
    for (int i = 0; i < 5; ++i) {
        const double k = kShifts[i][0];
        const double m = kShifts[i][1];
        // The sine is subtracted because rows count downwards. The shift is added before the cast
        // truncates, so a half-pixel shift moves an end point only when its fraction reaches the
        // next whole pixel.
        strokes[i].from = CPoint(static_cast<int>(pivot.h + k + r1 * c), static_cast<int>(pivot.v + m - r1 * s));
        strokes[i].to = CPoint(static_cast<int>(pivot.h + k + r2 * c), static_cast<int>(pivot.v + m - r2 * s));
    }
    return strokes;
}

COldVuMeter2::COldVuMeter2(const CRect& size, CControlListener* listener, long tag, CBitmap* face, CBitmap* cover,
                           const CPoint& coverPosition, const CPoint& needlePivot, float needleInnerRadius,
                           float needleOuterRadius)
    : CControl(size, listener, tag, nullptr), faceBitmap(face), coverBitmap(cover), coverPosition(coverPosition),
      needlePivot(needlePivot), needleInnerRadius(needleInnerRadius), needleOuterRadius(needleOuterRadius)
{
    if (faceBitmap)
        faceBitmap->remember();
    if (coverBitmap)
        coverBitmap->remember();
    // The rectangle takes the face picture's size, not the control's. Without a face it is empty,
    // and draw() has no area to copy.
    faceRect = CRect(size.left, size.top, size.left + (face ? face->getWidth() : 0),
                     size.top + (face ? face->getHeight() : 0));
    setValue(0.0f);
    setDirty(true);
}

COldVuMeter2::~COldVuMeter2()
{
    // Gives back the references taken in the constructor, under the same null tests.
    if (faceBitmap)
        faceBitmap->forget();
    if (coverBitmap)
        coverBitmap->forget();
}

void COldVuMeter2::draw(CDrawContext* context)
{
    const auto strokes = needleStrokes(getValue(), needlePivot, needleInnerRadius, needleOuterRadius);
    // The offscreen image shares the window's coordinates, so its size must reach beyond the
    // face's right and bottom edges, not merely equal the face's size.
    COffscreenContext offscreen(getFrame(), kOffscreenWidth, kOffscreenHeight, kBlackCColor);
    if (faceBitmap)
        faceBitmap->draw(&offscreen, faceRect, CPoint(0, 0));
    offscreen.setFrameColor(kNeedleColor);
    offscreen.setLineWidth(1);
    for (const NeedleStroke& stroke : strokes) {
        offscreen.moveTo(stroke.from);
        offscreen.lineTo(stroke.to);
    }
    if (coverBitmap)
        coverBitmap->draw(&offscreen,
                          CRect(coverPosition.h, coverPosition.v, coverPosition.h + coverBitmap->getWidth(),
                                coverPosition.v + coverBitmap->getHeight()),
                          CPoint(0, 0));
    // Whatever lies outside the face is cut off here. With the layout's cover at x 143 and face at
    // x 150, the cover's first 7 columns do not show.
    offscreen.copyFrom(context, faceRect, CPoint(faceRect.left, faceRect.top));
    // The dirty state is left alone: the frame clears it after drawing.
}

void COldVuMeter2::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!mouseEnabled)
        return;
    // -1 has every bit set and would pass the left-button test below, so it is replaced by the
    // real button state first.
    if (buttons == -1)
        buttons = getMouseButtons();
    // The value is not changed by a click; the listener just learns that the meter was clicked.
    if ((buttons & kLButton) && listener)
        listener->valueChanged(context, this);
}
