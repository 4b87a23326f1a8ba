#include "gui/DrawnDialogs.h"

#include "gui/CDrawContext.h"
#include "gui/CView.h"
#include "gui/Canvas.h"
#include "gui/TextRenderer.h"
#include "platform/FileDialogs.h"
#include "platform/window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The editor's preset bar colours, so that the box looks like the editor it belongs to.
constexpr CColor kBoxBack{207, 222, 235, 255};
constexpr CColor kBoxText{76, 76, 72, 255};
constexpr CColor kIconRed{200, 40, 40, 255};
constexpr CFont kBoxFont = kNormalFont;
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 76, kButtonHeight = 24;
constexpr int kWaitMs = 20;

// Splits the text at line breaks and wraps it to `width` pixels at spaces.
std::vector<std::string> wrapLines(const std::string& text, int width, int height)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        size_t word = 0;
        while (word <= paragraph.size()) {
            size_t space = paragraph.find(' ', word);
            std::string next = paragraph.substr(word, space == std::string::npos ? std::string::npos : space - word);
            std::string candidate = line.empty() ? next : line + " " + next;
            if (!line.empty() && textWidth(candidate.c_str(), height) > width) {
                lines.push_back(line);
                line = next;
            } else {
                line = candidate;
            }
            if (space == std::string::npos)
                break;
            word = space + 1;
        }
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

void drawButton(const Canvas& canvas, const CRect& button, const char* label, bool pressed)
{
    const CRect all = canvas.bounds();
    fillRect(canvas, all, button, pressed ? kBoxText : kBoxBack);
    fillRect(canvas, all, CRect(button.left, button.top, button.right, button.top + 1), kBoxText);
    fillRect(canvas, all, CRect(button.left, button.bottom - 1, button.right, button.bottom), kBoxText);
    fillRect(canvas, all, CRect(button.left, button.top, button.left + 1, button.bottom), kBoxText);
    fillRect(canvas, all, CRect(button.right - 1, button.top, button.right, button.bottom), kBoxText);
    const int height = fontHeight(kBoxFont);
    const TextMetrics metrics = textMetrics(height);
    const int x = button.left + (button.width() - textWidth(label, height)) / 2;
    const int baseline = button.top + (button.height() - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
    drawText(canvas, button, label, x, baseline, height, pressed ? kBoxBack : kBoxText);
}

void drawnErrorMessage(const char* text, void* owner)
{
    const int height = fontHeight(kBoxFont);
    const int lineHeight = height + 4;
    const std::vector<std::string> lines = wrapLines(text ? text : "", 360, height);
    int textRoom = 0;
    for (const std::string& line : lines)
        textRoom = std::max(textRoom, textWidth(line.c_str(), height));
    const int width = std::max(kMargin * 3 + kIconSize + textRoom, kButtonWidth + 2 * kMargin + 120);
    const int textHeight = std::max(kIconSize, static_cast<int>(lines.size()) * lineHeight);
    const int boxHeight = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

    // Centred over the owner's window (the host's window with the editor), else the screen.
    int ox = 0, oy = 0, ow = 0, oh = 0;
    if (!owner || !guiPlatform::nativeWindowRect(owner, ox, oy, ow, oh)) {
        guiPlatform::screenSize(ow, oh);
        ox = oy = 0;
    }
    guiPlatform::PopupRequest request;
    request.kind = guiPlatform::PopupKind::dialog;
    request.title = "Error...";
    request.width = width;
    request.height = boxHeight;
    request.x = std::max(0, ox + (ow - width) / 2);
    request.y = std::max(0, oy + (oh - boxHeight) / 2);
    std::unique_ptr<guiPlatform::Popup> popup = guiPlatform::createPopup(owner, request);
    if (!popup)
        return;

    CanvasImage picture(width, boxHeight);
    const Canvas canvas = picture.canvas();
    const CRect button((width - kButtonWidth) / 2, boxHeight - kMargin - kButtonHeight, (width + kButtonWidth) / 2,
                       boxHeight - kMargin);
    auto draw = [&](bool pressed) {
        const CRect all = canvas.bounds();
        fillRect(canvas, all, all, kBoxBack);
        // The error sign: a red disc with a white cross.
        const int cx = kMargin + kIconSize / 2, cy = kMargin + kIconSize / 2, r = kIconSize / 2;
        for (int y = -r; y < r; ++y)
            for (int x = -r; x < r; ++x)
                if ((x * 2 + 1) * (x * 2 + 1) + (y * 2 + 1) * (y * 2 + 1) <= 4 * r * r)
                    fillRect(canvas, all, CRect(cx + x, cy + y, cx + x + 1, cy + y + 1), kIconRed);
        drawLine(canvas, all, CPoint(cx - 7, cy - 7), CPoint(cx + 8, cy + 8), kWhiteCColor, 3);
        drawLine(canvas, all, CPoint(cx + 7, cy - 7), CPoint(cx - 8, cy + 8), kWhiteCColor, 3);
        const TextMetrics metrics = textMetrics(height);
        const int textTop = kMargin + (textHeight - static_cast<int>(lines.size()) * lineHeight) / 2;
        for (size_t i = 0; i < lines.size(); ++i)
            drawText(canvas, all, lines[i].c_str(), 2 * kMargin + kIconSize,
                     textTop + static_cast<int>(i) * lineHeight + 2 + metrics.ascent, height, kBoxText);
        drawButton(canvas, button, "OK", pressed);
        // A frame of its own: without a window manager the box has no other.
        fillRect(canvas, all, CRect(0, 0, width, 1), kBoxText);
        fillRect(canvas, all, CRect(0, boxHeight - 1, width, boxHeight), kBoxText);
        fillRect(canvas, all, CRect(0, 0, 1, boxHeight), kBoxText);
        fillRect(canvas, all, CRect(width - 1, 0, width, boxHeight), kBoxText);
        popup->show(canvas.pixels, canvas.width, canvas.height, canvas.stride);
    };
    draw(false);
    bool pressed = false;
    for (;;) {
        guiPlatform::PopupEvent event;
        if (!popup->nextEvent(event, kWaitMs))
            continue;
        if (event.kind == guiPlatform::PopupEvent::closeRequest)
            return;
        if (event.kind == guiPlatform::PopupEvent::keyDown) {
            const int key = event.key.virtualKey;
            if (key == kVirtualKeyReturn || key == kVirtualKeyEscape || key == kVirtualKeySpace)
                return;
        }
        if (event.kind == guiPlatform::PopupEvent::buttonDown && (event.flags & guiPlatform::kLeftButton) &&
            button.pointInside(CPoint(event.x, event.y))) {
            pressed = true;
            draw(true);
        }
        if (event.kind == guiPlatform::PopupEvent::buttonUp && pressed) {
            if (button.pointInside(CPoint(event.x, event.y)))
                return;
            pressed = false;
            draw(false);
        }
    }
}

}  // namespace

void registerDrawnDialogs()
{
    platform::DrawnDialogs dialogs;
    dialogs.errorMessage = drawnErrorMessage;
    platform::setDrawnDialogs(dialogs);
}
