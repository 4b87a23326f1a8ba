// The toolkit's own pop-up menu, for systems that lend none (X11): a popup window with the
// rows, separators, check mark and columns that the Windows menu has, driven by mouse and
// keyboard, drawn in the option menu's font and colours.
#pragma once

#include "gui/CDrawContext.h"
#include "platform/window.h"

#include <vector>

class CFrame;

struct CDrawnMenuLook {
    CFont font = kNormalFontSmall;
    CColor textColor = kBlackCColor;
    CColor backColor = kWhiteCColor;
    int zoomPercent = 100;  // the menu grows with the editor
};

// The rows' layout: where each item lies in the popup, and the popup's size.
struct CDrawnMenuLayout {
    std::vector<CRect> rows;  // one per item, popup coordinates
    int width = 0, height = 0;
};
CDrawnMenuLayout layoutDrawnMenu(const std::vector<guiPlatform::MenuItem>& items, int itemsPerColumn, CFont font,
                                 int zoomPercent = 100);
// Draws the menu with the row `highlighted` (-1 for none) into `canvas`.
void drawDrawnMenu(const Canvas& canvas, const std::vector<guiPlatform::MenuItem>& items,
                   const CDrawnMenuLayout& layout, int highlighted, const CDrawnMenuLook& look);
// The next row for a key (a CVirtualKey) from `highlighted` (-1: none): up
// and down within and across the columns, left and right to the neighbouring column; -1 when
// nothing changes.
int drawnMenuStep(const std::vector<guiPlatform::MenuItem>& items, int itemsPerColumn, int highlighted, int key);

// Shows the menu below (x, y) (editor units) of the frame's window, at the frame's level, and waits for the user's
// choice: the index of the chosen item, or -1 (cancelled, or the frame closed meanwhile).
int runDrawnMenu(CFrame* frame, const std::vector<guiPlatform::MenuItem>& items, int x, int y, int itemsPerColumn,
                 const CDrawnMenuLook& look);
