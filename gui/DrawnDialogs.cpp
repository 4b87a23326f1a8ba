/*
 * Draws an error box and a file chooser into a CanvasImage, shows them in popups and hands them to
 * the platform layer as functions through registerDrawnDialogs(). Both work in the same way:
 * nextEvent() delivers input, the state changes, the picture is painted again and show() puts it
 * on the screen. The chooser keeps its layout in units at 100 % and converts them when it paints
 * and when it reads the mouse. Its step() serves both the blocking run() and the session that the
 * host polls.
 */
#include "gui/DrawnDialogs.h"

#include "gui/CDrawContext.h"
#include "gui/CView.h"
#include "gui/Canvas.h"
#include "gui/TextRenderer.h"
#include "platform/FileDialogs.h"
#include "platform/window.h"

#include "gui/TextEditing.h"
#include "gui/Zoom.h"

#include <algorithm>
#include <cstring>
#include <fnmatch.h>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The editor's preset bar colours, so that the box looks like the editor it belongs to.
// The editor's field look.
constexpr CColor kBoxBack = kFieldBackCColor;
constexpr CColor kBoxText = kFieldTextCColor;
constexpr CColor kIconRed{200, 40, 40, 255};
constexpr CFont kBoxFont = kNormalFont;
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 76, kButtonHeight = 24;
// The longest single wait for input, in milliseconds; when it runs out, the loops simply wait
// again.
constexpr int kWaitMs = 20;

// The error box and the file chooser grow with the editor they belong to (window thread only).
int dialogZoom = 100;  // also the file chooser's
// Error box lengths at the level set last. The chooser uses its own zoomPercent instead.
int px(int units) { return zoom::scaleLength(units, dialogZoom); }

// Splits the text at line breaks and wraps it to `width` pixels at spaces.
std::vector<std::string> wrapLines(const std::string& text, int width, int height)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // With <= an empty text still gives one empty line, and so does a break at the end: for "a\n"
    // start becomes 2, the size of the text, and a last empty line is added.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        size_t word = 0;
        while (word <= paragraph.size()) {
            size_t space = paragraph.find(' ', word);
            std::string next = paragraph.substr(word, space == std::string::npos ? std::string::npos : space - word);
            std::string candidate = line.empty() ? next : line + " " + next;
            // With a width of 100, "aa" at 40 pixels and "aa bb" at 110, "aa" is closed and "bb"
            // begins the next line. A word that is too wide by itself is kept whole on its own
            // line, because a line that is still empty is never closed here; the result can
            // therefore be wider than `width`.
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

void drawButton(const Canvas& canvas, const CRect& button, const char* label, bool pressed, int height)
{
    const CRect all = canvas.bounds();
    fillRect(canvas, all, button, pressed ? kBoxText : kBoxBack);
    fillRect(canvas, all, CRect(button.left, button.top, button.right, button.top + 1), kBoxText);
    fillRect(canvas, all, CRect(button.left, button.bottom - 1, button.right, button.bottom), kBoxText);
    fillRect(canvas, all, CRect(button.left, button.top, button.left + 1, button.bottom), kBoxText);
    fillRect(canvas, all, CRect(button.right - 1, button.top, button.right, button.bottom), kBoxText);
    // The caption is centred by its ascent and descent: in a button 24 high with an ascent of 11
    // and a descent of 3, the baseline lies (24 - 14) / 2 + 11 = 16 below the top.
    const TextMetrics metrics = textMetrics(height);
    const int x = button.left + (button.width() - textWidth(label, height)) / 2;
    const int baseline = button.top + (button.height() - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
    drawText(canvas, button, label, x, baseline, height, pressed ? kBoxBack : kBoxText);
}

// A dialog popup of width x height centred over the owner's window (the host's window with
// the editor), else over the screen; null where the system gives none.
std::unique_ptr<guiPlatform::Popup> openCentredDialog(void* owner, const std::string& title, int width, int height)
{
    int ox = 0, oy = 0, ow = 0, oh = 0;
    if (!owner || !guiPlatform::nativeWindowRect(owner, ox, oy, ow, oh)) {
        guiPlatform::screenSize(ow, oh);
        // The origin goes back to 0 together with the screen's size, whatever the failed call left
        // in it.
        ox = oy = 0;
    }
    guiPlatform::PopupRequest request;
    request.kind = guiPlatform::PopupKind::dialog;
    request.title = title;
    request.width = width;
    request.height = height;
    // An owner at x 100 and 800 wide puts a dialog of 520 at 100 + 140 = 240. A negative result,
    // as from a dialog larger than an owner near the corner, becomes 0.
    request.x = std::max(0, ox + (ow - width) / 2);
    request.y = std::max(0, oy + (oh - height) / 2);
    return guiPlatform::createPopup(owner, request);
}

// A one-pixel frame inside `r`.
void frameRect(const Canvas& canvas, const CRect& r)
{
    const CRect all = canvas.bounds();
    fillRect(canvas, all, CRect(r.left, r.top, r.right, r.top + 1), kBoxText);
    fillRect(canvas, all, CRect(r.left, r.bottom - 1, r.right, r.bottom), kBoxText);
    fillRect(canvas, all, CRect(r.left, r.top, r.left + 1, r.bottom), kBoxText);
    fillRect(canvas, all, CRect(r.right - 1, r.top, r.right, r.bottom), kBoxText);
}

// The error box's lines and their place: the sign on the left, the text beside it, OK below.
struct ErrorBoxLayout {
    std::vector<std::string> lines;
    int fontHeight = 0, lineHeight = 0;
    // textHeight is the height the sign and the text share, so it is never less than the sign's.
    int width = 0, height = 0, textHeight = 0;
    CRect button;
};

// Sizes the box from its text. The font height comes first because wrapping measures with it, then
// the widest line, then the box around both. A null text counts as an empty one.
ErrorBoxLayout layoutErrorBox(const char* text)
{
    // In device pixels at the editor's level (the sizes below are those at 100 %).
    ErrorBoxLayout box;
    box.fontHeight = px(fontHeight(kBoxFont));
    box.lineHeight = box.fontHeight + px(4);
    box.lines = wrapLines(text ? text : "", px(360), box.fontHeight);
    int textRoom = 0;
    for (const std::string& line : box.lines)
        textRoom = std::max(textRoom, textWidth(line.c_str(), box.fontHeight));
    const int margin = px(kMargin), icon = px(kIconSize), buttonWidth = px(kButtonWidth);
    // At 100 % the margins and the sign take 3 * 16 + 32 = 80 and the minimum is 76 + 32 + 120 =
    // 228, so the text widens the box once it needs more than 148 pixels.
    box.width = std::max(margin * 3 + icon + textRoom, buttonWidth + 2 * margin + px(120));
    box.textHeight = std::max(icon, static_cast<int>(box.lines.size()) * box.lineHeight);
    // While the text is no taller than the sign, the box at 100 % is 16 + 32 + 16 + 24 + 16 = 104
    // high.
    box.height = margin + box.textHeight + margin + px(kButtonHeight) + margin;
    box.button = CRect((box.width - buttonWidth) / 2, box.height - margin - px(kButtonHeight),
                       (box.width + buttonWidth) / 2, box.height - margin);
    return box;
}

void drawErrorBox(const Canvas& canvas, const ErrorBoxLayout& box, bool pressed)
{
    const CRect all = canvas.bounds();
    fillRect(canvas, all, all, kBoxBack);
    // The error sign: a red disc with a white cross.
    const int margin = px(kMargin), icon = px(kIconSize);
    const int cx = margin + icon / 2, cy = margin + icon / 2, r = icon / 2;
    // Tests pixel centres against the circle, with everything doubled to stay in whole numbers.
    // For r = 16, the pixel x = -16, y = 0 gives 31 * 31 + 1 = 962, within 4 * 256 = 1024, and is
    // painted; the corner x = -16, y = -16 gives 1922 and is left out.
    for (int y = -r; y < r; ++y)
        for (int x = -r; x < r; ++x)
            if ((x * 2 + 1) * (x * 2 + 1) + (y * 2 + 1) * (y * 2 + 1) <= 4 * r * r)
                fillRect(canvas, all, CRect(cx + x, cy + y, cx + x + 1, cy + y + 1), kIconRed);
    // drawLine leaves out the end point, so a line from -7 to +8 covers -7 to +7 and the cross
    // stays centred.
    drawLine(canvas, all, CPoint(cx - px(7), cy - px(7)), CPoint(cx + px(8), cy + px(8)), kWhiteCColor, px(3));
    drawLine(canvas, all, CPoint(cx + px(7), cy - px(7)), CPoint(cx - px(8), cy + px(8)), kWhiteCColor, px(3));
    const TextMetrics metrics = textMetrics(box.fontHeight);
    // Text shorter than the sign is centred beside it; taller text fills textHeight and starts at
    // the margin.
    const int textTop = margin + (box.textHeight - static_cast<int>(box.lines.size()) * box.lineHeight) / 2;
    for (size_t i = 0; i < box.lines.size(); ++i)
        drawText(canvas, all, box.lines[i].c_str(), 2 * margin + icon,
                 textTop + static_cast<int>(i) * box.lineHeight + px(2) + metrics.ascent, box.fontHeight, kBoxText);
    drawButton(canvas, box.button, "OK", pressed, box.fontHeight);
    // A frame of its own: without a window manager the box has no other.
    frameRect(canvas, all);
}

// Shows the box until OK is clicked, Return, Escape or Space is pressed, or the window is
// closed. A press on OK that is let go elsewhere does nothing.
void drawnErrorMessage(const char* text, void* owner)
{
    // The layout is made once, so the OK rectangle that is drawn is also the one clicks are tested
    // against.
    const ErrorBoxLayout box = layoutErrorBox(text);
    std::unique_ptr<guiPlatform::Popup> popup = openCentredDialog(owner, "Error...", box.width, box.height);
    // Without a window the message is dropped and the caller goes on at once.
    if (!popup)
        return;
    CanvasImage picture(box.width, box.height);
    const Canvas canvas = picture.canvas();
    auto draw = [&](bool pressed) {
        drawErrorBox(canvas, box, pressed);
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
        const bool onButton = box.button.pointInside(CPoint(event.x, event.y));
        if (event.kind == guiPlatform::PopupEvent::buttonDown && (event.flags & guiPlatform::kLeftButton) && onButton) {
            pressed = true;
            draw(true);
        }
        // A release counts only after a press that began on OK, so one left over from a click made
        // before the box opened does not close it.
        if (event.kind == guiPlatform::PopupEvent::buttonUp && pressed) {
            if (onButton)
                return;
            pressed = false;
            draw(false);
        }
    }
}

// ---------------------------------------------------------------- the file chooser

constexpr int kChooserWidth = 520, kChooserHeight = 360;
// The lists, the name field, a line for the chooser's warnings and the buttons' row, top to bottom.
constexpr int kListTop = 34, kListBottom = 266, kRowH = 17;
// Horizontal edges in units from the chooser's left side; the two lists share their top and
// bottom. Between 34 and 266 each list shows (266 - 34 - 4) / 17 = 13 whole rows.
constexpr int kFolderLeft = 10, kFolderRight = 190, kFileLeft = 200, kFileRight = 510;
constexpr int kNameTop = 276, kNameBottom = 298;
constexpr int kRowsShown = (kListBottom - kListTop - 4) / kRowH;

// What the lists show and where they stand. firstFolder and firstFile are the indices of the top
// visible rows, selectedFile is an index into files or -1 for none, and filter counts from 0.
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
    // stat follows symbolic links, so a link to a folder counts as a folder; a path that is
    // missing or cannot be examined does not.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string joined(const std::string& folder, const std::string& name)
{
    // The root already ends in a slash: "/" and "a" give "/a", not "//a".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Fills both lists from state.folder and the current filter, so it has to run after a change of
// either. Scroll positions and selection are reset because they index the lists being replaced. A
// folder that cannot be opened leaves only "..", by which the user can still go up.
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
    // To fnmatch "*.*" demands a dot, which would hide a file such as "README"; "*" takes every
    // name.
    if (std::strcmp(pattern, "*.*") == 0)
        pattern = "*";
    if (DIR* dir = ::opendir(state.folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // Names with a leading dot are left out. That covers "." and ".." as well, which is
            // why ".." was added by hand above.
            if (name.empty() || name[0] == '.')
                continue;
            // Folders are listed whatever the filter says, so that every branch can be reached.
            // The pattern ignores case: "SONG.WAV" passes "*.wav".
            if (isFolder(joined(state.folder, name)))
                state.folders.push_back(name);
            else if (::fnmatch(pattern, name.c_str(), FNM_CASEFOLD) == 0)
                state.files.push_back(name);
        }
        ::closedir(dir);
    }
    // Sorting starts behind "..", which stays the first row; the root has no such row.
    std::sort(state.folders.begin() + (state.folder != "/" ? 1 : 0), state.folders.end());
    std::sort(state.files.begin(), state.files.end());
}

// A chooser drawn by the toolkit: the folder's subfolders on the left, its files of the
// chosen type on the right, the name below; Return or OK takes the name, Escape or Cancel
// leaves everything as it was. It keeps a copy of the request (the texts and the name
// buffer it points to must outlive the chooser).
class DrawnFileChooser {
public:
    explicit DrawnFileChooser(const platform::FileDialogRequest& request);
    // Shows the dialog; false when the system refused its window.
    bool open();
    // Handles the input that comes within `waitMs` (and after it, what is already there):
    // waiting, or the answer (chosen: the path in the request's buffer).
    platform::FileDialogAnswer step(int waitMs);
    // Runs the dialog until it answers; true with the chosen path in the request's buffer.
    bool run();

private:
    // What an event leaves: the dialog goes on, is cancelled, or has a path.
    enum class Outcome { goOn, cancel, chosen };

    void draw();
    void drawRowText(const CRect& clip, const std::string& text, int x, int top, const CColor& color);
    void drawLists(const CRect& all);
    void drawNameField(const CRect& all);
    const platform::FileFilter& currentFilter() const
    {
        // Needs at least one filter: with a count of 0 the clamp's upper bound would be -1, below
        // its lower one. Callers check the count first.
        return request.filters[std::clamp(state.filter, 0, request.filterCount - 1)];
    }
    // The chosen path in `path`, or empty when the name does not name a file to use (a
    // folder is entered, or a status says why).
    void accept(std::string& path);
    Outcome onKey(const guiPlatform::PopupEvent& event, std::string& path);
    void onWheel(const guiPlatform::PopupEvent& event);
    Outcome onClick(const guiPlatform::PopupEvent& event, std::string& path);
    void enterFolderRow(int row);
    void clickFileRow(int row, std::string& path);
    void selectFile(int index);

    // The layout below is in the chooser's units (its pixels at 100 %); these map it to the
    // device pixels of the editor's zoom level.
    CRect device(const CRect& r) const { return zoom::toDevice(r, zoomPercent); }
    int device(int units) const { return zoom::toDevice(units, zoomPercent); }

    platform::FileDialogRequest request;
    const bool save;
    // The level is fixed for the chooser's life, so a later setDrawnDialogZoom() does not part the
    // picture from the mouse positions. It must stay declared before picture, textHeight and
    // buttonFontHeight, whose initialisers read it, just as metrics has to follow textHeight.
    const int zoomPercent = dialogZoom;
    ChooserState state;
    CTextEditing name;
    std::unique_ptr<guiPlatform::Popup> popup;
    CanvasImage picture{zoom::toDevice(kChooserWidth, zoomPercent), zoom::toDevice(kChooserHeight, zoomPercent)};
    // OK spans 348 to 424 and Cancel 434 to 510, ending flush with the file list; both run from
    // 324 to 348 down the window.
    const CRect okButton{kFileRight - 2 * kButtonWidth - 10, kChooserHeight - 36, kFileRight - kButtonWidth - 10,
                         kChooserHeight - 36 + kButtonHeight};
    const CRect cancelButton{kFileRight - kButtonWidth, okButton.top, kFileRight, okButton.bottom};
    const CRect filterButton{kFolderLeft, okButton.top, kFolderLeft + 180, okButton.bottom};
    const int textHeight = zoom::scaleLength(fontHeight(kNormalFontSmall), zoomPercent);
    const int buttonFontHeight = zoom::scaleLength(fontHeight(kBoxFont), zoomPercent);
    const TextMetrics metrics = textMetrics(textHeight);
    // Set by the warning that the file exists, which lets the next accept() through. Typing in the
    // name or clicking a file row takes it back.
    bool replaceConfirmed = false;
    uint32_t lastClickTicks = 0;
    // An index into files, not a row on the screen, so it still names the same file after
    // scrolling.
    int lastClickRow = -1;
};

DrawnFileChooser::DrawnFileChooser(const platform::FileDialogRequest& request)
    : request(request), save(request.kind == platform::FileDialogKind::save),
      name(save ? request.fileName : "", platform::kMaxPathLength - 1)
{
    state.folder = request.initialDirectory && request.initialDirectory[0] ? request.initialDirectory : "/";
    // Drops slashes at the end, "/home/" becoming "/home", so that joined() and the step up to the
    // parent work on a plain path. The root keeps its only slash.
    while (state.folder.size() > 1 && state.folder.back() == '/')
        state.folder.pop_back();
    if (!isFolder(state.folder))
        state.folder = "/";
    // The request counts filters from 1 and state.filter from 0; a request with 0 also gets the
    // first filter.
    state.filter = std::max(0, request.selectedFilter - 1);
    readFolder(state, request);
}

// Takes `x` and `top` in units and centres the text in one row. The row's height is the difference
// of its two converted edges, not kRowH converted by itself, so rounding at other zoom levels does
// not shift the text against its row.
void DrawnFileChooser::drawRowText(const CRect& clip, const std::string& text, int x, int top, const CColor& color)
{
    drawText(picture.canvas(), device(clip), text.c_str(), device(x),
             device(top) + (device(top + kRowH) - device(top) - (metrics.ascent + metrics.descent)) / 2 +
                 metrics.ascent,
             textHeight, color);
}

void DrawnFileChooser::drawLists(const CRect& all)
{
    const Canvas canvas = picture.canvas();
    const CRect folders(kFolderLeft, kListTop, kFolderRight, kListBottom),
        files(kFileLeft, kListTop, kFileRight, kListBottom);
    fillRect(canvas, all, device(folders), kWhiteCColor);
    fillRect(canvas, all, device(files), kWhiteCColor);
    frameRect(canvas, device(folders));
    frameRect(canvas, device(files));
    // Stops at the last visible row or at the end of the list, whichever comes first. The column
    // is the clip, so a long name is cut at its edge.
    for (int i = 0; i < kRowsShown && state.firstFolder + i < static_cast<int>(state.folders.size()); ++i)
        drawRowText(folders, "[" + state.folders[static_cast<size_t>(state.firstFolder + i)] + "]", kFolderLeft + 4,
                    kListTop + 2 + i * kRowH, kBoxText);
    for (int i = 0; i < kRowsShown && state.firstFile + i < static_cast<int>(state.files.size()); ++i) {
        const int index = state.firstFile + i;
        const CRect row(kFileLeft + 1, kListTop + 2 + i * kRowH, kFileRight - 1, kListTop + 2 + (i + 1) * kRowH);
        const bool lit = index == state.selectedFile;
        if (lit)
            fillRect(canvas, all, device(row), kBoxText);
        drawRowText(files, state.files[static_cast<size_t>(index)], kFileLeft + 4, row.top, lit ? kBoxBack : kBoxText);
    }
}

void DrawnFileChooser::drawNameField(const CRect& all)
{
    const Canvas canvas = picture.canvas();
    const CRect field(kFolderLeft + 50, kNameTop, kFileRight, kNameBottom);
    drawRowText(all, "Name:", kFolderLeft, kNameTop + 2, kBoxText);
    fillRect(canvas, all, device(field), kWhiteCColor);
    frameRect(canvas, device(field));
    // The text and the caret in device pixels, where the characters are laid out.
    const CRect shown = device(field);
    // Hides the px() above, because this field has to follow the chooser's own zoom level.
    const auto px = [this](int units) { return zoom::scaleLength(units, zoomPercent); };
    const std::string& value = name.text();
    const int caretOffset = textWidth(value.substr(0, name.caret()).c_str(), textHeight);
    // Slides the text left once the caret would pass the right end. At 100 % the field runs from
    // 60 to 510: a caret offset of 100 keeps the text at 64, while an offset of 500 moves it to
    // 504 - 500 = 4 and leaves the caret at 504.
    const int left = std::min(shown.left + px(4), shown.right - px(6) - caretOffset);
    const CRect inner(shown.left + px(2), shown.top + px(1), shown.right - px(2), shown.bottom - px(1));
    const int top = shown.top + px(2);
    drawText(canvas, inner, value.c_str(), left,
             top + (px(kRowH) - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent, textHeight, kBoxText);
    fillRect(canvas, inner,
             CRect(left + caretOffset, shown.top + px(4), left + caretOffset + px(1), shown.bottom - px(4)), kBoxText);
}

// Paints the whole picture from the state on each call, so a handler only changes the state and
// never paints. Needs the popup that open() made.
void DrawnFileChooser::draw()
{
    const Canvas canvas = picture.canvas();
    const CRect all = canvas.bounds();
    fillRect(canvas, all, all, kBoxBack);
    frameRect(canvas, all);
    drawRowText(all, state.folder, kFolderLeft, 10, kBoxText);
    drawLists(all);
    drawNameField(all);
    if (!state.status.empty())
        drawRowText(all, state.status, kFolderLeft + 50, kNameBottom + 2, kIconRed);
    if (request.filterCount > 0)
        drawButton(canvas, device(filterButton), currentFilter().description, false, buttonFontHeight);
    drawButton(canvas, device(okButton), save ? "Save" : "Open", false, buttonFontHeight);
    drawButton(canvas, device(cancelButton), "Cancel", false, buttonFontHeight);
    popup->show(canvas.pixels, canvas.width, canvas.height, canvas.stride);
}

void DrawnFileChooser::accept(std::string& path)
{
    // An empty path tells the callers that the dialog goes on, so each early return below keeps it
    // open.
    path.clear();
    const std::string chosen = name.text();
    if (chosen.empty())
        return;
    std::string candidate = chosen[0] == '/' ? chosen : joined(state.folder, chosen);
    // A folder's name leads into that folder, in a save dialog too. The field is emptied so that
    // it can take the name of a file there.
    if (isFolder(candidate)) {
        state.folder = candidate;
        readFolder(state, request);
        name = CTextEditing("", platform::kMaxPathLength - 1);
        return;
    }
    const size_t slash = candidate.rfind('/');
    // The dot is looked for from the last slash on, so one in a folder's name does not count:
    // "/a.b/song" still gets the extension, "/a.b/song.x" does not.
    if (save && request.defaultExtension && request.defaultExtension[0] &&
        candidate.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
        candidate += std::string(".") + request.defaultExtension;
    struct stat info;
    // Tested after the extension was added, so the file looked for is the one whose path is
    // returned.
    const bool exists = ::stat(candidate.c_str(), &info) == 0;
    if (!save && !exists) {
        state.status = "No such file.";
        return;
    }
    // The first try at an existing file only warns; the path is given out when the name is
    // accepted once more.
    if (save && exists && !replaceConfirmed) {
        state.status = "The file exists: Save again to replace it.";
        replaceConfirmed = true;
        return;
    }
    path = candidate;
}

// Selects a row and copies its name into the field, which is all accept() reads. The index must be
// valid; both callers see to that.
void DrawnFileChooser::selectFile(int index)
{
    state.selectedFile = index;
    name = CTextEditing(state.files[static_cast<size_t>(index)], platform::kMaxPathLength - 1);
}

DrawnFileChooser::Outcome DrawnFileChooser::onKey(const guiPlatform::PopupEvent& event, std::string& path)
{
    CKeyCode code = event.key;
    // Only Shift and Control reach the name field as modifiers.
    code.modifiers &= kShift | kControl;
    const int key = event.key.virtualKey;
    if (key == kVirtualKeyUp || key == kVirtualKeyDown) {
        // The arrows walk the files and take the name of the one reached.
        if (!state.files.empty()) {
            // With nothing selected the index is -1, so Down gives 0 and Up gives -2, clamped to
            // 0: either key begins at the first file. At the ends of the list the selection stays
            // put.
            selectFile(std::clamp(state.selectedFile + (key == kVirtualKeyDown ? 1 : -1), 0,
                                  static_cast<int>(state.files.size()) - 1));
            // Scrolls just far enough to show the selection: with file 20 selected and 13 rows,
            // firstFile must lie between 8 and 20, so 0 becomes 8.
            state.firstFile = std::clamp(state.firstFile, state.selectedFile - kRowsShown + 1, state.selectedFile);
        }
        return Outcome::goOn;
    }
    switch (name.key(code)) {
    case CTextEditing::KeyResult::cancel:
        return Outcome::cancel;
    case CTextEditing::KeyResult::commit:
        // A commit need not end the dialog: after entering a folder or setting a warning, accept()
        // leaves the path empty and the result below is goOn.
        accept(path);
        break;
    case CTextEditing::KeyResult::edited:
        replaceConfirmed = false;
        state.status.clear();
        break;
    case CTextEditing::KeyResult::refused:
        state.status = "That character cannot be typed here.";
        break;
    case CTextEditing::KeyResult::unused:
        break;
    }
    return path.empty() ? Outcome::goOn : Outcome::chosen;
}

void DrawnFileChooser::onWheel(const guiPlatform::PopupEvent& event)
{
    // Turning the wheel up moves three rows towards the start of the list.
    const int step = event.notches > 0 ? -3 : 3;
    // The pointer's column picks the list. The last rows stop at the bottom: with 20 files and 13
    // rows, firstFile goes no higher than 7.
    if (zoom::toUnits(event.x, zoomPercent) < kFolderRight)
        state.firstFolder =
            std::clamp(state.firstFolder + step, 0, std::max(0, static_cast<int>(state.folders.size()) - kRowsShown));
    else
        state.firstFile =
            std::clamp(state.firstFile + step, 0, std::max(0, static_cast<int>(state.files.size()) - kRowsShown));
}

void DrawnFileChooser::enterFolderRow(int row)
{
    const int index = state.firstFolder + row;
    // A click on the blank space under the last folder lands here and does nothing.
    if (index >= static_cast<int>(state.folders.size()))
        return;
    const std::string& chosen = state.folders[static_cast<size_t>(index)];
    if (chosen == "..") {
        const size_t slash = state.folder.rfind('/');
        // Cuts the last part of the path: "/home/a" becomes "/home". For "/home" the slash is at
        // 0, and cutting there would leave an empty string, so the root is set instead.
        state.folder = slash == 0 || slash == std::string::npos ? "/" : state.folder.substr(0, slash);
    } else {
        state.folder = joined(state.folder, chosen);
    }
    // Comes last, as `chosen` refers into the list that this call clears.
    readFolder(state, request);
}

// One click selects a file and takes its name; a second one on the same row within the
// double-click time accepts it.
void DrawnFileChooser::clickFileRow(int row, std::string& path)
{
    const int index = state.firstFile + row;
    if (index >= static_cast<int>(state.files.size()))
        return;
    const uint32_t now = guiPlatform::tickCount();
    // The unsigned difference stays right when the tick counter wraps past its maximum between the
    // two clicks.
    const bool twice =
        index == lastClickRow && now - lastClickTicks < static_cast<uint32_t>(guiPlatform::doubleClickTime());
    selectFile(index);
    // Cleared before accept() below, so a double click in a save dialog brings the warning and
    // cannot by itself replace a file.
    replaceConfirmed = false;
    state.status.clear();
    lastClickTicks = now;
    lastClickRow = index;
    if (twice)
        accept(path);
}

DrawnFileChooser::Outcome DrawnFileChooser::onClick(const guiPlatform::PopupEvent& event, std::string& path)
{
    const CPoint at = zoom::toUnits(CPoint(event.x, event.y), zoomPercent);
    const int row = (at.v - kListTop - 2) / kRowH;
    // The lower bound needs its own test because division rounds towards zero: at v = 30, (30 -
    // 36) / 17 is 0, which would pass for the first row. The rows end at 36 + 13 * 17 = 257.
    const bool inRows = at.v >= kListTop + 2 && row < kRowsShown;
    if (cancelButton.pointInside(at))
        return Outcome::cancel;
    if (okButton.pointInside(at)) {
        accept(path);
    } else if (filterButton.pointInside(at) && request.filterCount > 0) {
        // Each click moves to the next filter and after the last back to the first. The folder is
        // read again because the pattern is applied while reading.
        state.filter = (state.filter + 1) % request.filterCount;
        readFolder(state, request);
    } else if (inRows && at.h >= kFolderLeft && at.h < kFolderRight) {
        enterFolderRow(row);
    } else if (inRows && at.h >= kFileLeft && at.h < kFileRight) {
        clickFileRow(row, path);
    }
    return path.empty() ? Outcome::goOn : Outcome::chosen;
}

bool DrawnFileChooser::open()
{
    // The popup has the size of the picture, already in device pixels. open() must succeed before
    // step() is called, which uses the popup unchecked.
    popup = openCentredDialog(request.owner, request.title ? request.title : "", picture.width(), picture.height());
    if (popup)
        draw();
    return popup != nullptr;
}

// Takes events until none is left or one of them gives the answer. Both ways of running the
// chooser go through here.
platform::FileDialogAnswer DrawnFileChooser::step(int waitMs)
{
    guiPlatform::PopupEvent event;
    while (popup->nextEvent(event, waitMs)) {
        // Only the first event is waited for; the rest of the queue is emptied without delay.
        waitMs = 0;
        std::string path;
        Outcome outcome = Outcome::goOn;
        if (event.kind == guiPlatform::PopupEvent::closeRequest)
            outcome = Outcome::cancel;
        else if (event.kind == guiPlatform::PopupEvent::keyDown)
            outcome = onKey(event, path);
        else if (event.kind == guiPlatform::PopupEvent::wheel)
            onWheel(event);
        else if (event.kind == guiPlatform::PopupEvent::buttonDown && (event.flags & guiPlatform::kLeftButton))
            outcome = onClick(event, path);
        if (outcome == Outcome::cancel)
            return platform::FileDialogAnswer::cancelled;
        if (outcome == Outcome::chosen) {
            // A path that does not fit with its closing zero is not shortened, since a cut path
            // would name another file; the dialog ends as cancelled and the buffer stays
            // untouched.
            if (path.size() + 1 > request.fileNameSize)
                return platform::FileDialogAnswer::cancelled;
            std::memcpy(request.fileName, path.c_str(), path.size() + 1);
            return platform::FileDialogAnswer::chosen;
        }
        draw();
    }
    return platform::FileDialogAnswer::waiting;
}

bool DrawnFileChooser::run()
{
    if (!open())
        return false;
    platform::FileDialogAnswer answer;
    while ((answer = step(kWaitMs)) == platform::FileDialogAnswer::waiting) { }
    // A refused window and a cancelled dialog both come back as false.
    return answer == platform::FileDialogAnswer::chosen;
}

// The chooser running beside the host: each poll takes the input that has come.
class DrawnChooserSession : public platform::FileDialogSession {
public:
    explicit DrawnChooserSession(const platform::FileDialogRequest& request) : chooser(request) { }
    bool open() { return chooser.open(); }
    // A wait of 0 lets the call return when no input is there, so the host's own loop keeps
    // running.
    platform::FileDialogAnswer poll() override { return chooser.step(0); }

private:
    DrawnFileChooser chooser;
};

std::unique_ptr<platform::FileDialogSession> startDrawnFileDialog(const platform::FileDialogRequest& request)
{
    // The path is written into the caller's buffer, so without one there is no point in asking.
    if (!request.fileName || request.fileNameSize == 0)
        return nullptr;
    auto session = std::make_unique<DrawnChooserSession>(request);
    // A null result means that no chooser is on the screen; the session with its unopened chooser
    // is deleted on return.
    if (!session->open())
        return nullptr;
    return session;
}

bool drawnFileDialog(platform::FileDialogRequest& request)
{
    if (!request.fileName || request.fileNameSize == 0)
        return false;
    // The chooser works on a copy of the request, but the copy points to the same name buffer, so
    // the path reaches the caller.
    return DrawnFileChooser(request).run();
}

}  // namespace

// A value that is not one of the editor's zoom levels gives 100. Choosers already built keep the
// level they started with.
void setDrawnDialogZoom(int percent) { dialogZoom = isZoomLevel(percent) ? percent : 100; }

// Hands over the addresses of functions that are otherwise private to the unnamed namespace; the
// platform layer reaches the dialogs through them.
void registerDrawnDialogs()
{
    platform::DrawnDialogs dialogs;
    dialogs.errorMessage = drawnErrorMessage;
    dialogs.fileDialog = drawnFileDialog;
    dialogs.startFileDialog = startDrawnFileDialog;
    platform::setDrawnDialogs(dialogs);
}
