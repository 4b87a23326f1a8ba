/*
 * Turns clicks, drags, wheel steps and keys into control values and paints the matching state,
 * often by choosing one image of a vertical strip. A handler changes the value with setValue and
 * then informs the listener through valueChanged, with beginEdit and endEdit around what should
 * count as one edit. The rocker and kick buttons hold a CMouseLoop while they wait for the
 * release, because the window can close under them. The text field and the menu hand control to
 * the platform window and keep themselves referenced until it has answered.
 */
#include "gui/Controls.h"

#include "gui/AEffGUIEditor.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool typeIs(const char* type, const char* name) { return std::strcmp(type, name) == 0; }

}  // namespace

// ---------------------------------------------------------------- CKnob

int CKnob::knobMode = kCircularMode;

CKnob::CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handleBitmap,
             const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset)
{
    setHandleBitmap(handleBitmap);
}

CKnob::~CKnob()
{
    if (handle)
        handle->forget();
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    if (handle)
        handle->forget();
    handle = bitmap;
    if (handle)
        handle->remember();
}

// The angle starts at startAngle for value 0 and shrinks as the value grows; the sine is
// subtracted because v runs downwards. The point is relative to the view's corner: a 40x40 knob
// with inset 3 has radius 17, so angle 0 gives (37, 20) after rounding.
void CKnob::valueToPoint(CPoint& point) const
{
    const float angle = startAngle - rangeAngle * getValue();
    const float radius = (size.width() / 2.0f) - static_cast<float>(inset);
    point.h = static_cast<int>(size.width() / 2.0f + std::cos(angle) * radius + 0.5f);
    point.v = static_cast<int>(size.height() / 2.0f - std::sin(angle) * radius + 0.5f);
}

void CKnob::draw(CDrawContext* context)
{
    drawBackgroundFrom(context, offset);
    CPoint tip;
    valueToPoint(tip);
    // From view to frame coordinates, in which the context draws.
    tip.offset(size.left, size.top);
    context->setFrameColor(colorHandle);
    context->setLineWidth(1);
    context->moveTo(CPoint(size.left + size.width() / 2, size.top + size.height() / 2));
    context->lineTo(tip);
    setDirty(false);
}

void CKnob::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    // Linear: 200 pixels up cover the range (four times as many with Shift).
    const float entry = getValue();
    // A copy, since `where` goes on to dragGesture by reference and could change there, while
    // distances must be measured from the press.
    const CPoint down = where;
    dragGesture(context, where, buttons, [&](const CPoint& now) {
        const float range = (getMouseButtons() & kShift) ? 800.0f : 200.0f;
        // Worked out from the value at the press, not from the last turn, so rounding does not add
        // up. With a range of 0 to 1 and entry 0.5, 50 pixels up give 0.75, or 0.5625 with Shift.
        // Shift is read at each call, so pressing it in the middle of a drag rescales the whole
        // distance.
        setValue(entry + (vmax - vmin) * static_cast<float>(down.v - now.v) / range);
        bounceValue();
    });
}

// Shared by wheel and keys. The value is changed and bounced first; if it ends where it began, the
// method returns before opening an edit, so the listener hears nothing.
void CKnob::stepValue(float step, bool fine)
{
    const float before = getValue();
    setValue(before + step * (fine ? 0.1f : 1.0f));
    bounceValue();
    if (getValue() == before)
        return;
    beginEdit();
    if (listener) {
        // A listener gets a usable context pointer even when the knob is in no frame; that context
        // then has an empty canvas.
        CDrawContext context = parentFrame ? parentFrame->createDrawContext() : CDrawContext(nullptr, Canvas{});
        listener->valueChanged(&context, this);
    }
    endEdit();
}

// The wheel counts as used even if the value could not move. Shift makes the step a tenth as
// large.
bool CKnob::onWheel(CDrawContext*, const CPoint&, float distance)
{
    if (!mouseEnabled)
        return false;
    stepValue(distance * wheelInc, (getMouseButtons() & kShift) != 0);
    return true;
}

long CKnob::onKeyDown(VstKeyCode& keyCode)
{
    const bool fine = (keyCode.modifier & kModifierShift) != 0;
    switch (keyCode.virt) {
    case kVirtualKeyUp:
    case kVirtualKeyRight:
        stepValue(wheelInc, fine);
        return 1;
    case kVirtualKeyDown:
    case kVirtualKeyLeft:
        stepValue(-wheelInc, fine);
        return 1;
    default:
        return -1;
    }
}

// Own name first, then the base class's answer, so a knob also matches the names its bases accept.
// The other controls chain in the same way.
bool CKnob::isTypeOf(const char* type) const { return typeIs(type, "CKnob") || CControl::isTypeOf(type); }

// ---------------------------------------------------------------- CAnimKnob

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps, long heightOfOneImage,
                     CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage)
{
    // With no inset, valueToPoint uses the full half width as its radius.
    inset = 0;
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (background && subPixmaps > 0) {
        float v = bInverseBitmap ? 1.0f - getValue() : getValue();
        // Spreads 0 to 1 over the images and rounds to the nearest: with 64 images, value 0.5
        // gives 31.5 + 0.5 = 32, and 40-pixel images then start at row 1280 of the strip.
        long index = static_cast<long>(v * static_cast<float>(subPixmaps - 1) + 0.5f);
        // A value outside 0 to 1 would otherwise pick rows beyond the strip.
        index = std::clamp(index, 0L, subPixmaps - 1);
        drawBackgroundFrom(context, CPoint(offset.h, offset.v + static_cast<int>(index * heightOfOneImage)));
    }
    setDirty(false);
}

bool CAnimKnob::isTypeOf(const char* type) const { return typeIs(type, "CAnimKnob") || CKnob::isTypeOf(type); }

// ---------------------------------------------------------------- CSplashScreen

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                             const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay(toDisplay), offset(offset)
{
}

// Nothing is painted in the control's own place: its background is the picture that
// CSplashScreenView shows once the control is clicked.
void CSplashScreen::draw(CDrawContext*) { setDirty(false); }

// Only left clicks hit, so a click with another button is not taken by this area.
bool CSplashScreen::hitTest(const CPoint& where, long buttons)
{
    return mouseableArea.pointInside(where) && (readMouseButtons(buttons) & kLButton);
}

void CSplashScreen::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    (void)where;
    if (!takesClick(context, buttons))
        return;
    setValue(getValue() == 0.0f ? 1.0f : 0.0f);
    // The new view's first reference passes to showModal. The test reads the value again because
    // only the change to non-zero opens the picture.
    if (getValue() != 0.0f && parentFrame)
        showModal(context, new CSplashScreenView(toDisplay, this));
    setDirty(true);
}

// Takes over the caller's reference to `view`. If the frame accepts it, the reference stays until
// dismissSplashView drops it; otherwise the view is deleted here and the value returns to 0, so
// the control does not count as open without a picture.
void CSplashScreen::showModal(CDrawContext* context, CView* view)
{
    if (parentFrame && parentFrame->setModalView(view)) {
        if (listener)
            listener->valueChanged(context, this);
    } else {
        view->forget();
        setValue(0.0f);
    }
}

// A non-zero bitmapTransparency is the blend strength; zero selects keyed drawing instead of an
// invisible blend. Without `transparent` neither applies.
void CSplashScreen::drawPicture(CDrawContext* context, CBitmap* picture, const CRect& rect, bool transparent) const
{
    if (!transparent)
        picture->draw(context, rect, offset);
    else if (bitmapTransparency)
        picture->drawAlphaBlend(context, rect, offset, bitmapTransparency);
    else
        picture->drawTransparent(context, rect, offset);
}

void CSplashScreen::unSplash()
{
    if (getValue() == 0.0f)
        return;
    // Cleared before the listener is called, so a nested unSplash() finds 0 and returns without
    // reporting twice.
    setValue(0.0f);
    if (listener) {
        CDrawContext context = parentFrame ? parentFrame->createDrawContext() : CDrawContext(nullptr, Canvas{});
        listener->valueChanged(&context, this);
    }
}

bool CSplashScreen::isTypeOf(const char* type) const
{
    return typeIs(type, "CSplashScreen") || CControl::isTypeOf(type);
}

// setBackground gives the view its own reference to the picture. No reference to `owner` is taken,
// so the control must stay alive while its view is shown.
CSplashScreenView::CSplashScreenView(const CRect& size, CSplashScreen* owner) : CView(size), owner(owner)
{
    setBackground(owner ? owner->getBackground() : nullptr);
    transparencyEnabled = owner && owner->getTransparency();
}

void CSplashScreenView::draw(CDrawContext* context)
{
    if (background && owner)
        owner->drawPicture(context, background, size, transparencyEnabled);
    setDirty(false);
}

void CSplashScreenView::mouse(CDrawContext*, CPoint&, long buttons)
{
    if (buttons & kLButton)
        dismissSplashView(this, owner);
}

// Closes the control first, then takes the view out of the frame, and drops the modal reference
// last. A caller inside the view must not touch its members afterwards. Without a frame there is
// no modal reference to drop, and the view is left alone.
void dismissSplashView(CView* view, CSplashScreen* owner)
{
    CFrame* frame = view->getFrame();
    if (owner)
        owner->unSplash();
    if (frame) {
        // The whole frame is redrawn, since what lay under the picture has to appear again.
        frame->setDirty(true);
        frame->setModalView(nullptr);
        view->forget();  // the modal reference handed back by the frame; this destroys the view
    }
}

// ---------------------------------------------------------------- CHorizontalSwitch

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                                     long heightOfOneImage, long iMaxPositions, CBitmap* background,
                                     const CPoint& offset)
    : CControl(size, listener, tag, background), subPixmaps(subPixmaps), heightOfOneImage(heightOfOneImage),
      iMaxPositions(std::max(iMaxPositions, 1L)), offset(offset)
{
    defaultValue = 0.0f;
}

// Rounds to the nearest position: with five positions, 0.6 * 4 + 0.5 = 2.9 gives position 2. A
// single position has span 0 and yields 0.
long CHorizontalSwitch::positionForValue() const
{
    const float span = static_cast<float>(iMaxPositions - 1);
    const float v = std::clamp(getValue(), 0.0f, 1.0f);
    return std::clamp(static_cast<long>(v * span + 0.5f), 0L, iMaxPositions - 1);
}

void CHorizontalSwitch::draw(CDrawContext* context)
{
    if (background) {
        // There may be fewer images than positions; the surplus positions show the last image.
        const long image = std::min(positionForValue(), std::max(subPixmaps - 1, 0L));
        drawBackgroundFrom(context, CPoint(offset.h, offset.v + static_cast<int>(image * heightOfOneImage)));
    }
    setDirty(false);
}

void CHorizontalSwitch::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    // Kept at 1 or more, as is `step` below, so that neither division is by zero with a single
    // position or a view narrower than its number of positions.
    const float span = static_cast<float>(std::max(iMaxPositions - 1, 1L));
    const int step = std::max(size.width() / static_cast<int>(iMaxPositions), 1);
    dragGesture(context, where, buttons, [&](const CPoint& now) {
        // A 103-pixel switch with five positions has steps of 20: 47 pixels from the left is
        // position 2, value 0.5. The three pixels left over would give position 5, so the clamp
        // puts them in the last one; a cursor left of the view gives 0.
        const long position = std::clamp(static_cast<long>((now.h - size.left) / step), 0L, iMaxPositions - 1);
        setValue(iMaxPositions > 1 ? static_cast<float>(position) / span : 0.0f);
    });
}

bool CHorizontalSwitch::isTypeOf(const char* type) const
{
    return typeIs(type, "CHorizontalSwitch") || CControl::isTypeOf(type);
}

// ---------------------------------------------------------------- COnOffButton

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style)
    : CControl(size, listener, tag, background), style(style)
{
}

void COnOffButton::draw(CDrawContext* context)
{
    if (background) {
        // The picture holds two images of equal height: the upper one for exactly 0, the lower one
        // for any other value.
        const int half = background->getHeight() / 2;
        drawBackgroundFrom(context, CPoint(0, getValue() == 0.0f ? 0 : half));
    }
    setDirty(false);
}

// Switches on the press itself and does not wait for the release, so it needs no mouse loop.
void COnOffButton::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesLeftClick(buttons))
        return;
    setValue(getValue() == 0.0f ? 1.0f : 0.0f);
    beginEdit();
    if (listener)
        listener->valueChanged(context, this);
    endEdit();
}

bool COnOffButton::isTypeOf(const char* type) const { return typeIs(type, "COnOffButton") || CControl::isTypeOf(type); }

// ---------------------------------------------------------------- CRockerSwitch

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                             CBitmap* background, const CPoint& offset, long style)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage), offset(offset), style(style)
{
    // The rest position is the middle of the range, so the limits are set before the value.
    vmin = -1.0f;
    vmax = 1.0f;
    defaultValue = 0.0f;
    setValue(0.0f);
}

void CRockerSwitch::draw(CDrawContext* context)
{
    if (background) {
        const float v = getValue();
        // Exact comparison works because mouse and onWheel store exactly -1, 0 or 1; anything
        // between the ends shows the middle image.
        const int image = v == -1.0f ? 0 : (v == 1.0f ? 2 : 1);
        drawBackgroundFrom(context, CPoint(offset.h, offset.v + image * static_cast<int>(heightOfOneImage)));
    }
    setDirty(false);
}

// Holds -1 or 1 while the button is down and springs back to 0 on release, all within one edit.
// The side is chosen at the press only: in a view 60 wide starting at 100, a click at 125 gives -1
// and one at 130 gives 1.
void CRockerSwitch::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesLeftClick(buttons))
        return;
    CMouseLoop loop(this);
    if (!loop.started())
        return;
    context = loop.drawContext(context);
    const bool first =
        (style & kVertical) ? where.v < size.top + size.height() / 2 : where.h < size.left + size.width() / 2;
    beginEdit();
    setValue(first ? -1.0f : 1.0f);
    if (listener)
        listener->valueChanged(context, this);
    do {
        // The idle step runs first and may close the window, so windowOpen() is asked right after
        // it, before the button is read.
        doIdleStuff();
        if (!loop.windowOpen())
            break;
    } while (getMouseButtons() & kLButton);
    // The value goes back to rest even when the window was closed, but then the listener is not
    // told. `loop` still keeps this object alive here.
    setValue(0.0f);
    if (loop.windowOpen() && listener)
        listener->valueChanged(context, this);
    endEdit();
}

bool CRockerSwitch::onWheel(CDrawContext* context, const CPoint&, float distance)
{
    // A distance of zero has no direction and would otherwise count as a turn down.
    if (!mouseEnabled || distance == 0.0f)
        return false;
    // A wheel turn is a complete press and release: the listener sees 1 or -1 and then 0 within
    // one edit, however large the distance.
    beginEdit();
    setValue(distance > 0.0f ? 1.0f : -1.0f);
    if (listener)
        listener->valueChanged(context, this);
    setValue(0.0f);
    if (listener)
        listener->valueChanged(context, this);
    endEdit();
    return true;
}

bool CRockerSwitch::isTypeOf(const char* type) const
{
    return typeIs(type, "CRockerSwitch") || CControl::isTypeOf(type);
}

// ---------------------------------------------------------------- CKickButton

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage), offset(offset)
{
    defaultValue = 0.0f;
}

void CKickButton::draw(CDrawContext* context)
{
    const int image = getValue() > 0.5f ? 1 : 0;
    drawBackgroundFrom(context, CPoint(offset.h, offset.v + image * static_cast<int>(heightOfOneImage)));
    setDirty(false);
}

void CKickButton::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesLeftClick(buttons))
        return;
    CMouseLoop loop(this);
    if (!loop.started())
        return;
    context = loop.drawContext(context);
    beginEdit();
    // Down while the cursor is inside the view, up while it is outside, so leaving the button
    // before letting go cancels the press.
    followDrag(context, where, loop, [&](const CPoint& now) { setValue(size.pointInside(now) ? 1.0f : 0.0f); });
    // Still above 0.5 means the release came inside. The value is reset in any case, but reported
    // only while the window is open.
    if (getValue() > 0.5f) {
        setValue(0.0f);
        if (loop.windowOpen() && listener)
            listener->valueChanged(context, this);
    }
    endEdit();
}

bool CKickButton::isTypeOf(const char* type) const { return typeIs(type, "CKickButton") || CControl::isTypeOf(type); }

// ---------------------------------------------------------------- CTextEdit

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* initial, CBitmap* background,
                     long style)
    : CControl(size, listener, tag, background), style(style)
{
    setText(initial);
}

CTextEdit::~CTextEdit() = default;

// A null text counts as empty and a long one is cut to kMaxTextLength bytes. The view becomes
// dirty only if the stored text really changes.
void CTextEdit::setText(const char* newText)
{
    std::string t = newText ? newText : "";
    if (t.size() > static_cast<size_t>(kMaxTextLength))
        t.resize(kMaxTextLength);
    if (t != text) {
        text = t;
        setDirty(true);
    }
}

// Copies the ending zero too, so `out` needs room for kMaxTextLength + 1 bytes.
void CTextEdit::getText(char* out) const
{
    if (!out)
        return;
    std::memcpy(out, text.c_str(), text.size() + 1);
}

// A background picture is drawn even with kNoDrawStyle, which leaves out only the plain fill and
// the frame. The text has its own flag and can appear without either.
void CTextEdit::draw(CDrawContext* context)
{
    if (background)
        drawBackgroundFrom(context, backOffset);
    else if (!(style & kNoDrawStyle)) {
        context->setFillColor(backColor);
        context->fillRect(size);
    }
    if (!(style & kNoFrame) && !(style & kNoDrawStyle)) {
        context->setFrameColor(frameColor);
        context->drawRect(size);
    }
    if (!(style & kNoTextStyle)) {
        context->setFont(font);
        context->setFontColor(fontColor);
        context->drawString(text.c_str(), size, false, horiTxtAlign);
    }
    setDirty(false);
}

// Only asks for the focus; the edit field itself is opened by takeFocus.
void CTextEdit::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesClick(context, buttons) || !parentFrame)
        return;
    parentFrame->setFocusView(this);
}

// Opens the platform's edit field over the view's rectangle with the current text and colours, and
// returns without waiting for the input. The outcome arrives in finishEdit, and `editing` keeps a
// second call from opening another field.
void CTextEdit::takeFocus()
{
    if (editing || !parentFrame || !parentFrame->getPlatformWindow())
        return;
    guiPlatform::TextEditRequest request;
    request.left = size.left;
    request.top = size.top;
    request.right = size.right;
    request.bottom = size.bottom;
    request.text = text;
    request.fontHeight = fontHeight(font);
    request.textColor = packPixel(fontColor);
    request.backColor = packPixel(backColor);
    request.alignment = horiTxtAlign == kLeftText ? 0 : (horiTxtAlign == kRightText ? 2 : 1);
    // Set before the field is opened, so that an answer arriving during beginTextEdit is not
    // overwritten afterwards.
    editing = true;
    remember();  // kept alive until the field reports back
    parentFrame->getPlatformWindow()->beginTextEdit(
        request, [this](bool committed, const std::string& result) { finishEdit(committed, result); });
}

// Only tells the window to end the field; `editing` and the extra reference are released in
// finishEdit.
void CTextEdit::looseFocus()
{
    if (editing && parentFrame && parentFrame->getPlatformWindow())
        parentFrame->getPlatformWindow()->endTextEdit();
}

// The other half of takeFocus, to run once for each opened field, because it drops the reference
// taken there. An uncommitted text, or one arriving after the frame was closed, is discarded.
void CTextEdit::finishEdit(bool committed, const std::string& result)
{
    // Cleared first, so a looseFocus call caused by the focus change below does not try to end the
    // field again.
    editing = false;
    CFrame* frame = parentFrame;
    if (committed && frame && !frame->isClosed()) {
        const std::string before = text;
        setText(result.c_str());
        // Needed even for an unchanged text, for which setText leaves the view clean although the
        // field has covered it.
        setDirty(true);
        // Compares the stored text and not `result`, so input that equals the old text after being
        // cut to length is not reported.
        if (text != before && listener) {
            CDrawContext context = frame->createDrawContext();
            listener->valueChanged(&context, this);
        }
    }
    if (frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    // Has to stay last: this may delete the object.
    forget();
}

bool CTextEdit::isTypeOf(const char* type) const
{
    // Also answers to "CParamDisplay", which is tested by name here and not left to the base
    // class.
    return typeIs(type, "CTextEdit") || typeIs(type, "CParamDisplay") || CControl::isTypeOf(type);
}

// ---------------------------------------------------------------- COptionMenu

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                         CBitmap* backgroundWhenClicked, long style)
    : CControl(size, listener, tag, background), style(style), backgroundWhenClicked(backgroundWhenClicked)
{
    if (backgroundWhenClicked)
        backgroundWhenClicked->remember();
    setValue(0.0f);
}

COptionMenu::~COptionMenu()
{
    if (backgroundWhenClicked)
        backgroundWhenClicked->forget();
}

// An index below 0 or beyond the count appends; an index equal to the count does the same through
// insert. A full menu refuses the entry, and long texts are cut to kMaxEntryLength bytes.
bool COptionMenu::addEntry(const char* text, long index)
{
    if (getNbEntries() >= kMaxEntries)
        return false;
    std::string t = text ? text : "";
    if (t.size() > static_cast<size_t>(kMaxEntryLength))
        t.resize(kMaxEntryLength);
    if (index < 0 || index > getNbEntries())
        entries.push_back(t);
    else
        entries.insert(entries.begin() + index, t);
    setDirty(true);
    return true;
}

bool COptionMenu::setEntry(long index, const char* text)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    std::string t = text ? text : "";
    if (t.size() > static_cast<size_t>(kMaxEntryLength))
        t.resize(kMaxEntryLength);
    entries[static_cast<size_t>(index)] = t;
    setDirty(true);
    return true;
}

// `text` needs room for kMaxEntryLength + 1 bytes. A bad index leaves an empty string in it, so
// the buffer can be read even after false.
bool COptionMenu::getEntry(long index, char* text) const
{
    if (!text)
        return false;
    if (index < 0 || index >= getNbEntries()) {
        *text = 0;
        return false;
    }
    const std::string& e = entries[static_cast<size_t>(index)];
    std::memcpy(text, e.c_str(), e.size() + 1);
    return true;
}

bool COptionMenu::removeEntry(long index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    entries.erase(entries.begin() + index);
    // If the removal left `current` past the end, it moves to the last entry, or to 0 in an empty
    // menu.
    if (current >= getNbEntries())
        current = std::max(getNbEntries() - 1, 0L);
    setDirty(true);
    return true;
}

bool COptionMenu::removeAllEntry()
{
    entries.clear();
    current = 0;
    setDirty(true);
    return true;
}

// Only an entry that is exactly "-" separates: a program name may well start with "-".
bool COptionMenu::isSeparator(long index) const
{
    return index >= 0 && index < getNbEntries() && entries[static_cast<size_t>(index)] == "-";
}

// Without countSeparator, `index` counts only real entries and is translated first: in A, -, B, C
// index 2 means C, stored as absolute position 3. A separator or a position outside the menu is
// refused and changes nothing.
bool COptionMenu::setCurrent(long index, bool countSeparator)
{
    long absolute = index;
    if (!countSeparator) {
        // Stays -1 if the menu has too few real entries, which the range test below then refuses.
        absolute = -1;
        for (long i = 0, counted = 0; i < getNbEntries(); ++i) {
            if (isSeparator(i))
                continue;
            if (counted++ == index) {
                absolute = i;
                break;
            }
        }
    }
    if (absolute < 0 || absolute >= getNbEntries() || isSeparator(absolute))
        return false;
    current = absolute;
    setValue(static_cast<float>(absolute));
    setDirty(true);
    return true;
}

// The reverse of setCurrent: with A, -, B, C and C current, it returns 3 counting separators and 2
// without them.
long COptionMenu::getCurrent(char* text, bool countSeparator) const
{
    if (text)
        getEntry(current, text);
    if (countSeparator)
        return current;
    long counted = 0;
    for (long i = 0; i < current && i < getNbEntries(); ++i)
        if (!isSeparator(i))
            ++counted;
    return counted;
}

void COptionMenu::draw(CDrawContext* context)
{
    if (!(style & kNoDrawStyle)) {
        if (background) {
            background->draw(context, size, backOffset);
        } else {
            context->setFillColor(backColor);
            context->fillRect(size);
        }
        // `current` is 0 in an empty menu too, so it is checked against the count before it is
        // used as an index.
        if (!(style & kNoTextStyle) && current >= 0 && current < getNbEntries()) {
            context->setFont(font);
            context->setFontColor(fontColor);
            context->drawString(entries[static_cast<size_t>(current)].c_str(), size, false, kLeftText);
        }
    }
    setDirty(false);
}

// Builds the platform menu from the entries, shows it below the view and waits for the choice. An
// empty menu is not opened.
void COptionMenu::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!parentFrame || !parentFrame->getPlatformWindow() || !takesClick(context, buttons) || entries.empty())
        return;
    std::vector<guiPlatform::MenuItem> items;
    for (long i = 0; i < getNbEntries(); ++i) {
        guiPlatform::MenuItem item;
        item.text = entries[static_cast<size_t>(i)];
        // Separators keep their place in the list, so item numbers match entry positions.
        item.separator = isSeparator(i);
        item.checked = (style & kCheckStyle) && i == current;
        items.push_back(item);
    }
    // The window may be closed while the menu is up; these two references keep the view and the
    // frame valid until the checks after it are done.
    remember();
    CFrame* frame = parentFrame;
    frame->remember();
    const int chosen =
        frame->getPlatformWindow()->popupMenu(items, size.left, size.bottom, static_cast<int>(itemsPerColumn));
    // A negative result means nothing was chosen. setCurrent runs only if the view is still in the
    // same open frame, and its refusal of a separator also suppresses the report. Choosing the
    // current entry again is reported.
    if (!frame->isClosed() && parentFrame == frame && chosen >= 0 && setCurrent(chosen) && listener)
        listener->valueChanged(context, this);
    // Goes through the local `frame`, since parentFrame may be null by now; the view's own
    // forget() comes last because it may delete this object.
    frame->forget();
    forget();
}

bool COptionMenu::isTypeOf(const char* type) const
{
    return typeIs(type, "COptionMenu") || typeIs(type, "CParamDisplay") || CControl::isTypeOf(type);
}
