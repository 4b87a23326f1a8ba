/*
 * Keeps a bounded list of texts and separators, shows the current one and lets a click pick
 * another from a pop-up menu. The index `current` counts separators, as do the positions in the
 * menu, so a choice goes straight from the menu into setCurrent, which sets index and control
 * value together. The adding methods share one insert, which enforces the size limit. The listener
 * hears only of choices made by mouse; setCurrent called from code does not notify it.
 */
#include "gui/OptionMenu.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/DrawnMenu.h"

#include <algorithm>
#include <cstring>

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                         CBitmap* backgroundWhenClicked, long style)
    : CControl(size, listener, tag, background), style(style), backgroundWhenClicked(backgroundWhenClicked)
{
    // This reference is given back in the destructor.
    if (backgroundWhenClicked)
        backgroundWhenClicked->remember();
    setValue(0.0f);
}

COptionMenu::~COptionMenu()
{
    if (backgroundWhenClicked)
        backgroundWhenClicked->forget();
}

namespace {

// Null becomes an empty text, and longer texts are cut to kMaxEntryLength bytes, which bounds what
// getEntry copies out.
std::string entryText(const char* text)
{
    std::string t = text ? text : "";
    if (t.size() > static_cast<size_t>(COptionMenu::kMaxEntryLength))
        t.resize(COptionMenu::kMaxEntryLength);
    return t;
}

}  // namespace

bool COptionMenu::insert(Entry entry, long index)
{
    if (getNbEntries() >= kMaxEntries)
        return false;
    // An index equal to the count takes the insert branch and also lands at the end.
    if (index < 0 || index > getNbEntries())
        entries.push_back(std::move(entry));
    else
        entries.insert(entries.begin() + index, std::move(entry));
    setDirty(true);
    return true;
}

bool COptionMenu::addEntry(const char* text, long index) { return insert(Entry{entryText(text), false}, index); }

bool COptionMenu::addSeparator(long index) { return insert(Entry{std::string(), true}, index); }

bool COptionMenu::setEntry(long index, const char* text)
{
    if (index < 0 || index >= getNbEntries() || isSeparator(index))
        return false;
    entries[static_cast<size_t>(index)].text = entryText(text);
    setDirty(true);
    return true;
}

// The buffer must hold kMaxEntryLength + 1 bytes, as no size is passed. A bad index leaves an
// empty string in it.
bool COptionMenu::getEntry(long index, char* text) const
{
    if (!text)
        return false;
    if (index < 0 || index >= getNbEntries()) {
        *text = 0;
        return false;
    }
    const std::string& e = entries[static_cast<size_t>(index)].text;
    std::memcpy(text, e.c_str(), e.size() + 1);
    return true;
}

bool COptionMenu::removeEntry(long index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    entries.erase(entries.begin() + index);
    // Keeps the index inside the shortened list: with three entries and current 2, removing one
    // gives 1. An emptied list gives 0.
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

bool COptionMenu::isSeparator(long index) const
{
    return index >= 0 && index < getNbEntries() && entries[static_cast<size_t>(index)].separator;
}

bool COptionMenu::setCurrent(long index, bool countSeparator)
{
    long absolute = index;
    // Turns an index that skips separators into a list position. With "A", a separator and "B",
    // index 1 passes "A" and the separator and gives position 2. Without a match, -1 is rejected
    // below.
    if (!countSeparator) {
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

long COptionMenu::getCurrent(char* text, bool countSeparator) const
{
    if (text)
        getEntry(current, text);
    if (countSeparator)
        return current;
    // The reverse of the search in setCurrent: for "A", separator, "B" and current 2, only "A" is
    // counted, giving 1.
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
        // An empty list still has current 0, so the range check guards the access below.
        if (!(style & kNoTextStyle) && current >= 0 && current < getNbEntries()) {
            context->setFont(font);
            context->setFontColor(fontColor);
            context->drawString(entries[static_cast<size_t>(current)].text.c_str(), size, false, kLeftText);
        }
    }
    setDirty(false);
}

void COptionMenu::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!parentFrame || !parentFrame->getPlatformWindow() || !takesClick(context, buttons) || entries.empty())
        return;
    // One item per entry, separators included, so the chosen position is also an index into
    // entries.
    std::vector<guiPlatform::MenuItem> items;
    for (long i = 0; i < getNbEntries(); ++i) {
        guiPlatform::MenuItem item;
        item.text = entries[static_cast<size_t>(i)].text;
        item.separator = entries[static_cast<size_t>(i)].separator;
        item.checked = (style & kCheckStyle) && i == current;
        items.push_back(item);
    }
    // The menu runs inside this call, and the view or its frame may be let go meanwhile. Both
    // references last until the final lines, which touch no member after forget().
    remember();
    CFrame* frame = parentFrame;
    frame->remember();
    guiPlatform::Window* window = frame->getPlatformWindow();
    // The system's menu takes device pixels, so the position is zoomed; the drawn menu gets the
    // frame's own coordinates.
    const int chosen =
        window->hasSystemControls()
            ? window->popupMenu(items, zoom::toDevice(size.left, frame->getZoom()),
                                zoom::toDevice(size.bottom, frame->getZoom()), static_cast<int>(itemsPerColumn))
            : runDrawnMenu(frame, items, size.left, size.bottom, static_cast<int>(itemsPerColumn),
                           CDrawnMenuLook{font == kSystemFont ? kNormalFontSmall : font, fontColor, backColor});
    // A negative result means no choice. The listener is told only if the frame is still open and
    // still holds this view; picking the current entry again also notifies.
    if (!frame->isClosed() && parentFrame == frame && chosen >= 0 && setCurrent(chosen) && listener)
        listener->valueChanged(context, this);
    frame->forget();
    forget();
}

bool COptionMenu::isTypeOf(const char* type) const
{
    return typeIs(type, "COptionMenu") || typeIs(type, "CParamDisplay") || CControl::isTypeOf(type);
}
