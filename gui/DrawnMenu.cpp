#include "gui/DrawnMenu.h"

#include "gui/CFrame.h"
#include "gui/CFrameEditor.h"
#include "gui/TextRenderer.h"

#include <algorithm>

namespace {

constexpr int kRowHeight = 18;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckColumn = 20;  // room for the check mark left of the text
constexpr int kTextRightMargin = 20;
constexpr int kBorder = 1;
constexpr int kIdleWaitMs = 10;

// Takes any index, also the -1 that stands for no row, so callers needn't check the range first.
bool selectable(const std::vector<guiPlatform::MenuItem>& items, int index)
{
    return index >= 0 && index < static_cast<int>(items.size()) && !items[static_cast<size_t>(index)].separator;
}

CColor mix(const CColor& a, const CColor& b, int percentOfB)
{
    // The 50 rounds to the nearest value: 45 percent of the way from 255 to 0 is (255 * 55 + 50) /
    // 100 = 140.
    auto channel = [&](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>((x * (100 - percentOfB) + y * percentOfB + 50) / 100);
    };
    return CColor{channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue), 255};
}

}  // namespace

CDrawnMenuLayout layoutDrawnMenu(const std::vector<guiPlatform::MenuItem>& items, int itemsPerColumn, CFont font,
                                 int zoomPercent)
{
    auto px = [zoomPercent](int units) { return zoom::scaleLength(units, zoomPercent); };
    CDrawnMenuLayout layout;
    const int perColumn = itemsPerColumn > 0 ? itemsPerColumn : static_cast<int>(items.size());
    int textWidthMax = 0;
    for (const auto& item : items)
        if (!item.separator)
            textWidthMax = std::max(textWidthMax, textWidth(item.text.c_str(), px(fontHeight(font))));
    const int columnWidth = px(kCheckColumn) + textWidthMax + px(kTextRightMargin);
    int x = kBorder, y = kBorder, tallest = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && static_cast<int>(i) % perColumn == 0) {
            x += columnWidth + 1;  // a line between the columns
            y = kBorder;
        }
        const int h = px(items[i].separator ? kSeparatorHeight : kRowHeight);
        layout.rows.emplace_back(x, y, x + columnWidth, y + h);
        y += h;
        tallest = std::max(tallest, y);
    }
    layout.width = x + columnWidth + kBorder;
    layout.height = tallest + kBorder;
    return layout;
}

void drawDrawnMenu(const Canvas& canvas, const std::vector<guiPlatform::MenuItem>& items,
                   const CDrawnMenuLayout& layout, int highlighted, const CDrawnMenuLook& look)
{
    const CRect all(0, 0, layout.width, layout.height);
    const CColor line = mix(look.backColor, look.textColor, 45);
    fillRect(canvas, all, all, look.backColor);
    auto px = [&look](int units) { return zoom::scaleLength(units, look.zoomPercent); };
    const int height = px(fontHeight(look.font));
    const TextMetrics metrics = textMetrics(height);
    for (size_t i = 0; i < items.size(); ++i) {
        const CRect& row = layout.rows[i];
        if (i > 0 && row.top == kBorder)
            fillRect(canvas, all, CRect(row.left - 1, kBorder, row.left, layout.height - kBorder), line);
        if (items[i].separator) {
            const int middle = (row.top + row.bottom) / 2;
            fillRect(canvas, all, CRect(row.left + 2, middle, row.right - 2, middle + 1), line);
            continue;
        }
        const bool lit = static_cast<int>(i) == highlighted;
        const CColor text = lit ? look.backColor : look.textColor;
        if (lit)
            fillRect(canvas, all, row, look.textColor);
        const int baseline = row.top + (row.height() - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
        drawText(canvas, row, items[i].text.c_str(), row.left + px(kCheckColumn), baseline, height, text);
        if (items[i].checked) {
            // A tick: down from the left, up to the right, two pixels thick (at 100 %).
            const int cx = row.left + px(6), cy = row.top + row.height() / 2;
            drawLine(canvas, row, CPoint(cx, cy), CPoint(cx + px(3), cy + px(3)), text, px(2));
            drawLine(canvas, row, CPoint(cx + px(3), cy + px(3)), CPoint(cx + px(9), cy - px(4)), text, px(2));
        }
    }
    // The border.
    fillRect(canvas, all, CRect(0, 0, layout.width, 1), line);
    fillRect(canvas, all, CRect(0, layout.height - 1, layout.width, layout.height), line);
    fillRect(canvas, all, CRect(0, 0, 1, layout.height), line);
    fillRect(canvas, all, CRect(layout.width - 1, 0, layout.width, layout.height), line);
}

// Returns the row a key leads to, or -1 when the highlight should stay where it is.
int drawnMenuStep(const std::vector<guiPlatform::MenuItem>& items, int itemsPerColumn, int highlighted, int key)
{
    const int count = static_cast<int>(items.size());
    const int perColumn = itemsPerColumn > 0 ? itemsPerColumn : count;
    // Goes round the list from `from` until it meets an item that isn't a separator. It takes at
    // most `count` steps, so a list of separators ends too. Starting at -1 forwards tries item 0
    // first, starting at `count` backwards tries the last; adding `count` keeps the remainder from
    // going negative.
    auto walk = [&](int from, int step) {
        for (int n = 0, i = from; n < count; ++n) {
            i = (i + step + count) % count;
            if (selectable(items, i))
                return i;
        }
        return -1;
    };
    switch (key) {
    case kVirtualKeyDown:
        return walk(highlighted < 0 ? -1 : highlighted, 1);
    case kVirtualKeyUp:
        return walk(highlighted < 0 ? count : highlighted, -1);
    case kVirtualKeyRight:
    case kVirtualKeyLeft: {
        if (highlighted < 0)
            return walk(-1, 1);
        // The same place in the neighbouring column: with 25 items in columns of 10, Right goes
        // from 3 to 13 to 23, and then 33 is out of range and nothing moves. If a separator is
        // there, the next item after it is taken.
        int target = highlighted + (key == kVirtualKeyRight ? perColumn : -perColumn);
        if (target < 0 || target >= count)
            return -1;
        return selectable(items, target) ? target : walk(target, 1);
    }
    case kVirtualKeyHome:
        return walk(-1, 1);
    case kVirtualKeyEnd:
        return walk(count, -1);
    default:
        return -1;
    }
}

namespace {

// The menu's popup below (x, y) of the frame's window where it fits on the screen, else
// above it; inside the screen.
std::unique_ptr<guiPlatform::Popup> openMenuPopup(CFrame* frame, guiPlatform::Window* window,
                                                  const CDrawnMenuLayout& layout, int x, int y)
{
    int screenWidth = 0, screenHeight = 0;
    guiPlatform::screenSize(screenWidth, screenHeight);
    const CPoint origin = frame->getScreenOrigin();
    guiPlatform::PopupRequest request;
    request.kind = guiPlatform::PopupKind::menu;
    request.width = layout.width;
    request.height = layout.height;
    request.x = std::clamp(origin.h + x, 0, std::max(0, screenWidth - layout.width));
    request.y = origin.v + y;
    if (request.y + layout.height > screenHeight)
        request.y = std::max(0, screenHeight - layout.height);
    return guiPlatform::createPopup(window->nativeHandle(), request);
}

// What the input does to an open menu: the row lit, the choice, whether it stays open.
struct DrawnMenuState {
    const std::vector<guiPlatform::MenuItem>& items;
    const CDrawnMenuLayout& layout;
    int itemsPerColumn;
    int highlighted = -1;
    // A release picks a row once the pointer went over one with the button held, or after a
    // press inside the menu: the release of the click that opened it picks nothing.
    bool armed = false;
    int chosen = -1;
    bool open = true;

    // The selectable row under (x, y), or -1.
    int rowAt(int x, int y) const
    {
        for (size_t i = 0; i < layout.rows.size(); ++i)
            if (layout.rows[i].pointInside(CPoint(x, y)))
                return selectable(items, static_cast<int>(i)) ? static_cast<int>(i) : -1;
        return -1;
    }

    void onKey(int key)
    {
        if (key == kVirtualKeyEscape) {
            open = false;
        } else if (key == kVirtualKeyReturn || key == kVirtualKeySpace) {
            if (selectable(items, highlighted)) {
                chosen = highlighted;
                open = false;
            }
        } else {
            const int next = drawnMenuStep(items, itemsPerColumn, highlighted, key);
            if (next >= 0)
                highlighted = next;
        }
    }

    void onEvent(const guiPlatform::PopupEvent& event)
    {
        switch (event.kind) {
        case guiPlatform::PopupEvent::motion:
            highlighted = rowAt(event.x, event.y);
            if (highlighted >= 0 && (event.flags & guiPlatform::kLeftButton))
                armed = true;
            break;
        case guiPlatform::PopupEvent::buttonDown:
            if (event.x < 0 || event.y < 0 || event.x >= layout.width || event.y >= layout.height)
                open = false;  // a click outside closes the menu
            else
                armed = true;
            break;
        case guiPlatform::PopupEvent::buttonUp: {
            const int row = rowAt(event.x, event.y);
            if (armed && row >= 0) {
                chosen = row;
                open = false;
            }
            break;
        }
        case guiPlatform::PopupEvent::keyDown:
            onKey(event.key.virtualKey);
            break;
        case guiPlatform::PopupEvent::focusLost:
        case guiPlatform::PopupEvent::closeRequest:
            open = false;
            break;
        default:
            break;
        }
    }
};

}  // namespace

int runDrawnMenu(CFrame* frame, const std::vector<guiPlatform::MenuItem>& items, int x, int y, int itemsPerColumn,
                 const CDrawnMenuLook& look)
{
    guiPlatform::Window* window = frame ? frame->getPlatformWindow() : nullptr;
    if (!window || items.empty())
        return -1;
    // At the frame's zoom level, below its point in device pixels.
    CDrawnMenuLook zoomed = look;
    zoomed.zoomPercent = frame->getZoom();
    const CDrawnMenuLayout layout = layoutDrawnMenu(items, itemsPerColumn, look.font, zoomed.zoomPercent);
    std::unique_ptr<guiPlatform::Popup> popup = openMenuPopup(
        frame, window, layout, zoom::toDevice(x, zoomed.zoomPercent), zoom::toDevice(y, zoomed.zoomPercent));
    if (!popup)
        return -1;

    CanvasImage picture(layout.width, layout.height);
    DrawnMenuState menu{items, layout, itemsPerColumn};
    int shown = -2;
    frame->remember();
    while (menu.open && !frame->isClosed()) {
        if (menu.highlighted != shown) {
            drawDrawnMenu(picture.canvas(), items, layout, menu.highlighted, zoomed);
            const Canvas c = picture.canvas();
            popup->show(c.pixels, c.width, c.height, c.stride);
            shown = menu.highlighted;
        }
        guiPlatform::PopupEvent event;
        if (!popup->nextEvent(event, kIdleWaitMs)) {
            // The host is inside our call for as long as the menu is open: keep the editor
            // and the host going, as the system's menu loop does.
            if (CFrameEditor* editor = frame->getEditor())
                editor->doIdleStuff();
            continue;
        }
        menu.onEvent(event);
    }
    const bool closed = frame->isClosed();
    popup.reset();
    frame->forget();
    return closed ? -1 : menu.chosen;
}
