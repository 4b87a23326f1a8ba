#include "gui/DrawnDialogs.h"

#include "gui/CDrawContext.h"
#include "gui/CView.h"
#include "gui/Canvas.h"
#include "gui/TextRenderer.h"
#include "platform/FileDialogs.h"
#include "platform/window.h"

#include "gui/TextEditing.h"

#include <algorithm>
#include <cstring>
#include <fnmatch.h>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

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

// ---------------------------------------------------------------- the file chooser

constexpr int kChooserWidth = 520, kChooserHeight = 360;
constexpr int kListTop = 34, kListBottom = 282, kRowH = 17;
constexpr int kFolderLeft = 10, kFolderRight = 190, kFileLeft = 200, kFileRight = 510;
constexpr int kNameTop = 292, kNameBottom = 314;
constexpr int kRowsShown = (kListBottom - kListTop - 4) / kRowH;

struct ChooserState {
    std::string folder;
    std::vector<std::string> folders, files;
    int filter = 0;
    int firstFolder = 0, firstFile = 0, selectedFile = -1;
    std::string status;
};

bool isFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

void readFolder(ChooserState& state, const platform::FileDialogRequest& request)
{
    state.folders.clear();
    state.files.clear();
    state.firstFolder = state.firstFile = 0;
    state.selectedFile = -1;
    if (state.folder != "/")
        state.folders.push_back("..");
    const char* pattern =
        request.filterCount > 0 ? request.filters[std::clamp(state.filter, 0, request.filterCount - 1)].pattern : "*";
    if (std::strcmp(pattern, "*.*") == 0)
        pattern = "*";
    if (DIR* dir = ::opendir(state.folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.empty() || name[0] == '.')
                continue;
            if (isFolder(joined(state.folder, name)))
                state.folders.push_back(name);
            else if (::fnmatch(pattern, name.c_str(), FNM_CASEFOLD) == 0)
                state.files.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(state.folders.begin() + (state.folder != "/" ? 1 : 0), state.folders.end());
    std::sort(state.files.begin(), state.files.end());
}

// A modal chooser drawn by the toolkit: the folder's subfolders on the left, its files of
// the chosen type on the right, the name below; Return or OK takes the name, Escape or
// Cancel leaves everything as it was.
bool drawnFileDialog(platform::FileDialogRequest& request)
{
    if (!request.fileName || request.fileNameSize == 0)
        return false;
    const bool save = request.kind == platform::FileDialogKind::save;
    ChooserState state;
    state.folder = request.initialDirectory && request.initialDirectory[0] ? request.initialDirectory : "/";
    while (state.folder.size() > 1 && state.folder.back() == '/')
        state.folder.pop_back();
    if (!isFolder(state.folder))
        state.folder = "/";
    state.filter = std::max(0, request.selectedFilter - 1);
    readFolder(state, request);
    CTextEditing name(save ? request.fileName : "", platform::kMaxPathLength - 1);

    int sx = 0, sy = 0, sw = 0, sh = 0;
    if (!request.owner || !guiPlatform::nativeWindowRect(request.owner, sx, sy, sw, sh))
        guiPlatform::screenSize(sw, sh);
    guiPlatform::PopupRequest popupRequest;
    popupRequest.kind = guiPlatform::PopupKind::dialog;
    popupRequest.title = request.title ? request.title : "";
    popupRequest.width = kChooserWidth;
    popupRequest.height = kChooserHeight;
    popupRequest.x = std::max(0, sx + (sw - kChooserWidth) / 2);
    popupRequest.y = std::max(0, sy + (sh - kChooserHeight) / 2);
    std::unique_ptr<guiPlatform::Popup> popup = guiPlatform::createPopup(request.owner, popupRequest);
    if (!popup)
        return false;

    CanvasImage picture(kChooserWidth, kChooserHeight);
    const Canvas canvas = picture.canvas();
    const CRect okButton(kFileRight - 2 * kButtonWidth - 10, kChooserHeight - 36, kFileRight - kButtonWidth - 10,
                         kChooserHeight - 36 + kButtonHeight);
    const CRect cancelButton(kFileRight - kButtonWidth, okButton.top, kFileRight, okButton.bottom);
    const CRect filterButton(kFolderLeft, okButton.top, kFolderLeft + 180, okButton.bottom);
    const int height = fontHeight(kNormalFontSmall);
    const TextMetrics metrics = textMetrics(height);
    auto line = [&](const CRect& clip, const std::string& text, int x, int top, const CColor& color) {
        drawText(canvas, clip, text.c_str(), x, top + (kRowH - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent,
                 height, color);
    };
    auto frameRect = [&](const CRect& r) {
        const CRect all = canvas.bounds();
        fillRect(canvas, all, CRect(r.left, r.top, r.right, r.top + 1), kBoxText);
        fillRect(canvas, all, CRect(r.left, r.bottom - 1, r.right, r.bottom), kBoxText);
        fillRect(canvas, all, CRect(r.left, r.top, r.left + 1, r.bottom), kBoxText);
        fillRect(canvas, all, CRect(r.right - 1, r.top, r.right, r.bottom), kBoxText);
    };
    auto draw = [&]() {
        const CRect all = canvas.bounds();
        fillRect(canvas, all, all, kBoxBack);
        frameRect(all);
        line(all, state.folder, kFolderLeft, 10, kBoxText);
        const CRect folders(kFolderLeft, kListTop, kFolderRight, kListBottom),
            files(kFileLeft, kListTop, kFileRight, kListBottom);
        fillRect(canvas, all, folders, kWhiteCColor);
        fillRect(canvas, all, files, kWhiteCColor);
        frameRect(folders);
        frameRect(files);
        for (int i = 0; i < kRowsShown && state.firstFolder + i < static_cast<int>(state.folders.size()); ++i)
            line(folders, "[" + state.folders[static_cast<size_t>(state.firstFolder + i)] + "]", kFolderLeft + 4,
                 kListTop + 2 + i * kRowH, kBoxText);
        for (int i = 0; i < kRowsShown && state.firstFile + i < static_cast<int>(state.files.size()); ++i) {
            const int index = state.firstFile + i;
            const CRect row(kFileLeft + 1, kListTop + 2 + i * kRowH, kFileRight - 1, kListTop + 2 + (i + 1) * kRowH);
            const bool lit = index == state.selectedFile;
            if (lit)
                fillRect(canvas, all, row, kBoxText);
            line(files, state.files[static_cast<size_t>(index)], kFileLeft + 4, row.top, lit ? kBoxBack : kBoxText);
        }
        const CRect field(kFolderLeft + 50, kNameTop, kFileRight, kNameBottom);
        line(all, "Name:", kFolderLeft, kNameTop + 2, kBoxText);
        fillRect(canvas, all, field, kWhiteCColor);
        frameRect(field);
        const std::string& value = name.text();
        const int caretOffset = textWidth(value.substr(0, name.caret()).c_str(), height);
        const int left = std::min(field.left + 4, field.right - 6 - caretOffset);
        const CRect inner(field.left + 2, field.top + 1, field.right - 2, field.bottom - 1);
        line(inner, value, left, field.top + 2, kBoxText);
        fillRect(canvas, inner, CRect(left + caretOffset, field.top + 4, left + caretOffset + 1, field.bottom - 4),
                 kBoxText);
        if (!state.status.empty())
            line(all, state.status, kFolderLeft + 50, kNameBottom + 2, kIconRed);
        if (request.filterCount > 0)
            drawButton(canvas, filterButton,
                       request.filters[std::clamp(state.filter, 0, request.filterCount - 1)].description, false);
        drawButton(canvas, okButton, save ? "Save" : "Open", false);
        drawButton(canvas, cancelButton, "Cancel", false);
        popup->show(canvas.pixels, canvas.width, canvas.height, canvas.stride);
    };
    // The chosen path, or empty when the name does not name a file to use (a folder is entered).
    bool replaceConfirmed = false;
    auto accept = [&]() -> std::string {
        std::string chosen = name.text();
        if (chosen.empty())
            return std::string();
        std::string path = chosen[0] == '/' ? chosen : joined(state.folder, chosen);
        if (isFolder(path)) {
            state.folder = path;
            readFolder(state, request);
            name = CTextEditing("", platform::kMaxPathLength - 1);
            return std::string();
        }
        const size_t slash = path.rfind('/');
        if (save && request.defaultExtension && request.defaultExtension[0] &&
            path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
            path += std::string(".") + request.defaultExtension;
        struct stat info;
        const bool exists = ::stat(path.c_str(), &info) == 0;
        if (!save && !exists) {
            state.status = "No such file.";
            return std::string();
        }
        if (save && exists && !replaceConfirmed) {
            state.status = "The file exists: Save again to replace it.";
            replaceConfirmed = true;
            return std::string();
        }
        return path;
    };
    uint32_t lastClickTicks = 0;
    int lastClickRow = -1;
    for (;;) {
        draw();
        guiPlatform::PopupEvent event;
        while (!popup->nextEvent(event, kWaitMs)) { }
        std::string path;
        if (event.kind == guiPlatform::PopupEvent::closeRequest)
            return false;
        if (event.kind == guiPlatform::PopupEvent::keyDown) {
            CKeyCode code = event.key;
            code.modifiers &= kShift | kControl;
            const int key = event.key.virtualKey;
            if (key == kVirtualKeyUp || key == kVirtualKeyDown) {
                if (!state.files.empty()) {
                    state.selectedFile = std::clamp(state.selectedFile + (key == kVirtualKeyDown ? 1 : -1), 0,
                                                    static_cast<int>(state.files.size()) - 1);
                    state.firstFile =
                        std::clamp(state.firstFile, state.selectedFile - kRowsShown + 1, state.selectedFile);
                    name = CTextEditing(state.files[static_cast<size_t>(state.selectedFile)],
                                        platform::kMaxPathLength - 1);
                }
                continue;
            }
            const CTextEditing::KeyResult result = name.key(code);
            if (result == CTextEditing::KeyResult::cancel)
                return false;
            if (result == CTextEditing::KeyResult::commit)
                path = accept();
            else if (result == CTextEditing::KeyResult::edited)
                replaceConfirmed = false, state.status.clear();
        } else if (event.kind == guiPlatform::PopupEvent::wheel) {
            const int step = event.notches > 0 ? -3 : 3;
            if (event.x < kFolderRight)
                state.firstFolder = std::clamp(state.firstFolder + step, 0,
                                               std::max(0, static_cast<int>(state.folders.size()) - kRowsShown));
            else
                state.firstFile = std::clamp(state.firstFile + step, 0,
                                             std::max(0, static_cast<int>(state.files.size()) - kRowsShown));
        } else if (event.kind == guiPlatform::PopupEvent::buttonDown && (event.flags & guiPlatform::kLeftButton)) {
            const CPoint at(event.x, event.y);
            const int row = (event.y - kListTop - 2) / kRowH;
            if (cancelButton.pointInside(at))
                return false;
            if (okButton.pointInside(at)) {
                path = accept();
            } else if (filterButton.pointInside(at) && request.filterCount > 0) {
                state.filter = (state.filter + 1) % request.filterCount;
                readFolder(state, request);
            } else if (event.y >= kListTop + 2 && row < kRowsShown && event.x >= kFolderLeft &&
                       event.x < kFolderRight) {
                const int index = state.firstFolder + row;
                if (index < static_cast<int>(state.folders.size())) {
                    const std::string& chosen = state.folders[static_cast<size_t>(index)];
                    if (chosen == "..") {
                        const size_t slash = state.folder.rfind('/');
                        state.folder = slash == 0 || slash == std::string::npos ? "/" : state.folder.substr(0, slash);
                    } else {
                        state.folder = joined(state.folder, chosen);
                    }
                    readFolder(state, request);
                }
            } else if (event.y >= kListTop + 2 && row < kRowsShown && event.x >= kFileLeft && event.x < kFileRight) {
                const int index = state.firstFile + row;
                if (index < static_cast<int>(state.files.size())) {
                    const uint32_t now = guiPlatform::tickCount();
                    const bool twice = index == lastClickRow &&
                                       now - lastClickTicks < static_cast<uint32_t>(guiPlatform::doubleClickTime());
                    state.selectedFile = index;
                    name = CTextEditing(state.files[static_cast<size_t>(index)], platform::kMaxPathLength - 1);
                    replaceConfirmed = false;
                    state.status.clear();
                    lastClickTicks = now;
                    lastClickRow = index;
                    if (twice)
                        path = accept();
                }
            }
        }
        if (!path.empty()) {
            if (path.size() + 1 > request.fileNameSize)
                return false;
            std::memcpy(request.fileName, path.c_str(), path.size() + 1);
            return true;
        }
    }
}

}  // namespace

void registerDrawnDialogs()
{
    platform::DrawnDialogs dialogs;
    dialogs.errorMessage = drawnErrorMessage;
    dialogs.fileDialog = drawnFileDialog;
    platform::setDrawnDialogs(dialogs);
}
