// The gain-reduction needle meter: a face picture, a two-pixel needle whose angle follows
// the value (0 leans left at 120 degrees, 1 leans right at 60), and a cover picture over
// the needle's foot. Drawn in an offscreen image and copied in one block.
#pragma once

#include "gui/Controls.h"

#include <array>

struct NeedleStroke {
    CPoint from;
    CPoint to;
};

// The five strokes of the needle for a value (not clamped), in drawing order.
std::array<NeedleStroke, 5> needleStrokes(float value, const CPoint& pivot, float innerRadius, float outerRadius);

class COldVuMeter2 : public CControl {
public:
    static constexpr CColor kNeedleColor{170, 165, 160, 255};
    static constexpr int kOffscreenWidth = 400;
    static constexpr int kOffscreenHeight = 340;

    // Both bitmaps are remembered; the caller forgets its own references.
    COldVuMeter2(const CRect& size, CControlListener* listener, long tag, CBitmap* faceBitmap, CBitmap* coverBitmap,
                 const CPoint& coverPosition, const CPoint& needlePivot, float needleInnerRadius,
                 float needleOuterRadius);
    ~COldVuMeter2() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

    const CRect& getFaceRect() const { return faceRect; }

protected:
    CBitmap* faceBitmap;
    CBitmap* coverBitmap;
    CRect faceRect;
    CPoint coverPosition;
    CPoint needlePivot;
    float needleInnerRadius;
    float needleOuterRadius;
};
