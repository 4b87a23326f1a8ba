// The about screen: an invisible click area over the title lettering (CAbout) that shows
// the about picture with the version text as the frame's modal view
// (CSplashScreenMyView); a click on the picture closes it and redraws the whole editor.
#pragma once

#include "editor/EditorLayout.h"
#include "gui/Controls.h"
#include "mk/Version.h"

// The version text drawn on the picture.
inline constexpr char kAboutVersionText[] = "v. " MK_VERSION_TEXT;
// Where it is drawn, in frame coordinates.
inline constexpr CRect kAboutVersionRect{editorLayout::kAboutVersionBox.left, editorLayout::kAboutVersionBox.top,
                                         editorLayout::kAboutVersionBox.right, editorLayout::kAboutVersionBox.bottom};
inline constexpr CColor kAboutTextColor{200, 200, 200, 255};

class CAbout : public CSplashScreen {
public:
    // background: the about picture (remembered); toDisplay: where it is shown; offset:
    // the source offset into it.
    CAbout(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CRect& toDisplay,
           const CPoint& offset);
    ~CAbout() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
};

class CSplashScreenMyView : public CView {
public:
    CSplashScreenMyView(const CRect& size, CAbout* owner);
    ~CSplashScreenMyView() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

protected:
    CAbout* ownerControl;
};
