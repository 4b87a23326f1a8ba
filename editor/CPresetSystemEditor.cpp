/*
 * Builds the preset bar from the rows of kBarControls and carries changes both ways between its
 * controls and the effect's program bank, files and memory slots. User actions arrive through
 * valueChanged or, from the rocker and the file buttons, as direct calls. Names reported by the
 * preset system wait in the names mailbox until showPendingNames moves them to the controls, on
 * idle and right after actions that can change a name. The frame must exist before open runs. The
 * pointers in barControls are set only while the bar exists, so they are tested before use.
 */
#include "editor/CPresetSystemEditor.h"

#include "editor/EditorLayout.h"
#include "editor/controls/PresetButtons.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace editorLayout;

namespace {

constexpr CColor kNameBackColor = kFieldBackCColor;
constexpr CColor kNameTextColor = kFieldTextCColor;
// Highest valid program index; selectProgram rejects anything above it and stepProgram stops at
// it.
constexpr int kLastProgram = kNumPrograms - 1;

CRect toRect(const Box& box) { return CRect(box.left, box.top, box.right, box.bottom); }

// At most the first 24 characters of a name, terminated.
void shortenName(const char* name, char* shortened)
{
    // Clearing the whole buffer supplies the terminator, also for a name cut at full length, and
    // leaves an empty string for a null name.
    std::memset(shortened, 0, kProgramNameLength + 1);
    if (name)
        std::memcpy(shortened, name, strnlen(name, kProgramNameLength));
}

// What a builder gets: the row, the control's rectangle, the editor (listener of every bar
// control) and the background the name field shows through.
struct BarBuild {
    const BarControl& row;
    CRect size;
    CPresetSystemEditor* editor;
    CBitmap* background;
    // Points into a local buffer of open, so it is valid only while the bar is being built.
    const char* selectedName;
};

// One builder per kind of control. Each returns the control set up and ready to be added.
CControl* buildNameField(const BarBuild& b)
{
    auto* field = new CTextEdit(b.size, b.editor, b.row.tag, b.selectedName, b.background, 0);
    // The background is the picture of the whole window, so the field's own position is the offset
    // at which its part of the picture starts.
    field->setBackOffset(CPoint(b.size.left, b.size.top));
    field->setBackColor(kNameBackColor);
    field->setFont(kNormalFontSmall);
    field->setFontColor(kNameTextColor);
    field->setFrameColor(kNameTextColor);
    field->setHoriAlign(kCenterText);
    return field;
}

CControl* buildProgramMenu(const BarBuild& b, const std::function<void(long, char*)>& programName, long selected)
{
    auto* menu = new COptionMenu(b.size, b.editor, b.row.tag, nullptr, nullptr, 0);
    char name[kProgramNameLength + 1];
    for (int program = 0; program < kNumPrograms; ++program) {
        programName(program, name);
        menu->addEntry(name, menuEntryForProgram(program));
        // The separator follows program 0, so the entries of later programs do not match their
        // program numbers. Code that writes an entry for a given program goes through
        // menuEntryForProgram.
        if (program == 0)
            menu->addSeparator(kMenuSeparatorEntry);
    }
    menu->setNbItemsPerColumn(kMenuItemsPerColumn);
    // Where the toolkit draws the menu itself (Linux), it looks like the name field.
    menu->setFont(kNormalFontSmall);
    menu->setFontColor(kNameTextColor);
    menu->setBackColor(kNameBackColor);
    menu->setStyle(kCheckStyle | kNoDrawStyle);
    menu->setCurrent(selected, false);
    return menu;
}

CControl* buildRocker(const BarBuild& b)
{
    CBitmap* bitmap = new CBitmap(b.row.bitmapId);
    auto* rocker =
        new CPSRockerSwitch(b.size, b.editor, b.row.tag, kBarImageHeight, bitmap, CPoint(0, 0), kHorizontal, b.editor);
    // The left half ends where the right one starts, so no pixel belongs to both or neither. With
    // an odd width the right half gets the extra pixel: 10 to 31 splits at 20, giving 10 and 11.
    const int middle = (b.size.left + b.size.right) / 2;
    rocker->setHalves(CRect(b.size.left, b.size.top, middle, b.size.bottom),
                      CRect(middle, b.size.top, b.size.right, b.size.bottom));
    // Drops the reference this builder got from new; the control holds its own, so the bitmap
    // lives as long as the control needs it.
    bitmap->forget();
    return rocker;
}

CControl* buildFileButton(const BarBuild& b)
{
    CBitmap* bitmap = new CBitmap(b.row.bitmapId);
    // The editor is passed twice: as the control listener and as the preset listener whose load
    // and save methods the button calls. That is why valueChanged has no case for the file
    // buttons, nor for the rocker, which is built the same way.
    auto* button =
        new CSaveLoadButton(b.size, b.editor, b.row.tag, kBarImageHeight, bitmap, CPoint(0, 0), b.row.action, b.editor);
    bitmap->forget();
    return button;
}

CControl* buildMemoryButton(const BarBuild& b)
{
    CBitmap* bitmap = new CBitmap(b.row.bitmapId);
    auto* button = new CPSOnOffButton(b.size, b.editor, b.row.tag, bitmap);
    bitmap->forget();
    return button;
}

}  // namespace

CPresetSystemEditor::CPresetSystemEditor(CPresetSystemEffect* effect) : AEffGUIEditor(effect)
{
    if (effect)
        effect->setPresetSystemView(this);
}

CPresetSystemEditor::~CPresetSystemEditor()
{
    // The pointers are dropped before the base destructor takes down a frame that may still be
    // open and its controls with it.
    forgetBarControls();
    // An effect that is being destroyed (its record no longer names it) deletes its editor
    // after its own parts are gone: only a living effect is told to forget the view.
    if (effect && AudioEffect::fromAeffect(effect->getAeffect()) == effect) {
        auto* owner = static_cast<CPresetSystemEffect*>(effect);
        // Another view may have been registered since; only this editor's own registration is
        // withdrawn.
        if (owner->getPresetSystemView() == this)
            owner->setPresetSystemView(nullptr);
    }
}

// Writes an empty string when there is no effect or no such program, so callers can show the
// result without a test. The buffer must hold kProgramNameLength + 1 characters.
void CPresetSystemEditor::programName(long index, char* name)
{
    name[0] = 0;
    if (CProgram* program = presetEffect() ? presetEffect()->getProgramRecord(static_cast<VstInt32>(index)) : nullptr)
        program->getName(name);
}

bool CPresetSystemEditor::open(void*)
{
    CPresetSystemEffect* owner = presetEffect();
    if (!frame || !owner)
        return false;
    // Names reported while the window was closed are read from the bank below.
    names.take();
    CBitmap* background = new CBitmap(kBitmapBackground);
    const int windowHeight = background->getHeight();  // editor units, at every zoom level
    char name[kProgramNameLength + 1];
    const long selected = owner->getSelectedProgram();
    programName(selected, name);
    const auto nameOf = [this](long index, char* text) { programName(index, text); };

    for (size_t i = 0; i < kBarControlCount; ++i) {
        const BarControl& row = kBarControls[i];
        // The build only refers to the row, the background and the name, so it must not outlive
        // this pass of the loop.
        const BarBuild build{row, toRect(barRect(row, windowHeight)), this, background, name};
        CControl* control = nullptr;
        switch (row.kind) {
        case BarKind::nameField:
            control = buildNameField(build);
            break;
        case BarKind::programMenu:
            control = buildProgramMenu(build, nameOf, selected);
            break;
        case BarKind::rocker:
            control = buildRocker(build);
            break;
        case BarKind::fileButton:
            control = buildFileButton(build);
            break;
        case BarKind::memoryButton:
            control = buildMemoryButton(build);
            break;
        }
        barControls[i] = control;
        // The frame takes the control over and destroys it with the window; barControls merely
        // keeps the pointer for lookup, which is why close has to clear it.
        frame->addView(control);
    }
    background->forget();
    return true;
}

void CPresetSystemEditor::forgetBarControls()
{
    for (CControl*& control : barControls)
        control = nullptr;
}

void CPresetSystemEditor::close()
{
    files.cancel();  // a chooser still open belongs to the window that goes
    forgetBarControls();
}

CControl* CPresetSystemEditor::getBarControl(long tag) const
{
    // A tag outside the bar gives a negative row, which must not reach the array.
    const int row = barRowOfTag(tag);
    return row < 0 ? nullptr : barControls[row];
}

CTextEdit* CPresetSystemEditor::nameField() const { return static_cast<CTextEdit*>(getBarControl(kNameFieldTag)); }

COptionMenu* CPresetSystemEditor::programMenu() const
{
    return static_cast<COptionMenu*>(getBarControl(kProgramMenuTag));
}

CPSRockerSwitch* CPresetSystemEditor::programRocker() const
{
    return static_cast<CPSRockerSwitch*>(getBarControl(kRockerTag));
}

void CPresetSystemEditor::idle()
{
    if (!effect || !frame)
        return;
    files.poll();  // a chooser running beside the host may have answered
    if (!frame)
        return;  // the answer's error box closed the window meanwhile
    showPendingNames();
    // Read after the poll, which may have changed the frame. The pointer is only compared with the
    // bar's controls, so it may just as well be a view of the main area.
    CView* underMouse = frame->getCurrentView();
    CPoint where;
    frame->getCurrentLocation(where);
    // Every button drops its highlight, then the one under the mouse takes it.
    for (bool hover : {false, true}) {
        // With no view under the mouse, the first pass has already cleared the highlights and
        // nothing is left to light.
        if (hover && !underMouse)
            return;
        for (size_t i = 0; i < kBarControlCount; ++i) {
            CControl* control = barControls[i];
            if (!control || (hover && underMouse != control))
                continue;
            switch (kBarControls[i].kind) {
            case BarKind::fileButton:
                static_cast<CSaveLoadButton*>(control)->setHover(hover);
                break;
            case BarKind::rocker:
                static_cast<CPSRockerSwitch*>(control)->setHover(hover, where);
                break;
            case BarKind::memoryButton:
                static_cast<CPSOnOffButton*>(control)->setHover(hover);
                break;
            case BarKind::nameField:
            case BarKind::programMenu:
                break;
            }
        }
    }
}

void CPresetSystemEditor::valueChanged(CDrawContext*, CControl* control)
{
    CPresetSystemEffect* owner = presetEffect();
    if (!control || !owner)
        return;
    switch (control->getTag()) {
    case kNameFieldTag:
        // The tag alone is not enough: the control must also be the bar's own field, so a stranger
        // with the same tag cannot rename the program.
        if (nameField() && control == nameField())
            renameProgram(nameField()->getText());
        break;
    case kProgramMenuTag:
        if (programMenu() && control == programMenu()) {
            char text[COptionMenu::kMaxEntryLength + 1] = {};
            // The index goes on as a program number, so it has to be one that does not count the
            // separator.
            const long index = programMenu()->getCurrent(text, false);
            selectProgram(index, text);
        }
        break;
    case kRecallATag:
        owner->recallMemoA();
        break;
    case kRecallBTag:
        owner->recallMemoB();
        break;
    case kStoreATag:
        reportFailedStore(owner->storeMemoA());
        break;
    case kStoreBTag:
        reportFailedStore(owner->storeMemoB());
        break;
    // Tags that are not handled here leave before the mailbox is emptied; their names wait for the
    // next idle.
    default:
        return;
    }
    // A recall renamed the program through the effect: show it now, not an idle later.
    showPendingNames();
}

void CPresetSystemEditor::showSelectedName(const char* name)
{
    if (nameField())
        nameField()->setText(name);
    if (programMenu()) {
        programMenu()->setEntry(programMenu()->getCurrent(), name);
        programMenu()->setEntry(0, name);
    }
}

// Shows the shortened name first and then reports it to the effect, so the bar and the bank hold
// the same text even when the user typed more than fits.
void CPresetSystemEditor::renameProgram(const char* name)
{
    // The caller may pass the name field's own text, so it is copied before setText replaces that
    // text.
    char shortened[kProgramNameLength + 1];
    shortenName(name, shortened);
    showSelectedName(shortened);
    if (nameField())
        nameField()->setText(shortened);
    if (presetEffect())
        presetEffect()->editorProgramNameChanged(shortened);
    showPendingNames();
}

void CPresetSystemEditor::selectProgram(long index, const char* name)
{
    // Also stops a negative index, should the menu have no current entry.
    if (index < 0 || index > kLastProgram)
        return;
    if (nameField())
        nameField()->setText(name);
    if (programMenu())
        programMenu()->setEntry(0, name);
    // The bar already shows the new name here; whatever the recall reports through the mailbox is
    // shown on top of it below.
    if (presetEffect())
        presetEffect()->recallProgram(static_cast<VstInt32>(index));
    showPendingNames();
}

void CPresetSystemEditor::stepProgram(bool up)
{
    CPresetSystemEffect* owner = presetEffect();
    if (!owner)
        return;
    // The ends do not wrap: stepping down from program 0 gives -1, which is held to 0. The recall
    // below still runs then, so program 0 is recalled again.
    const long index = std::clamp<long>(owner->getSelectedProgram() + (up ? 1 : -1), 0, kLastProgram);
    // Unlike a choice made in the menu itself, a step has to move the menu's current item by hand.
    if (programMenu())
        programMenu()->setCurrent(index, false);
    char name[kProgramNameLength + 1];
    programName(index, name);
    if (nameField())
        nameField()->setText(name);
    if (programMenu())
        programMenu()->setEntry(0, name);
    owner->recallProgram(static_cast<VstInt32>(index));
    showPendingNames();
}

void CPresetSystemEditor::reportFailedStore(long status)
{
    if (status != 0)
        platform::showErrorMessage(frame ? frame->getSystemWindow() : nullptr, kMemoryStoreFailedMessage);
}

void CPresetSystemEditor::loadBank()
{
    // The chooser may still be open when this returns. In that case the loaded names arrive
    // through the poll in idle, and the call below finds nothing from this load.
    files.loadBank(presetEffect(), frame ? frame->getSystemWindow() : nullptr, this);
    showPendingNames();
}

void CPresetSystemEditor::saveBank() { files.saveBank(presetEffect(), frame ? frame->getSystemWindow() : nullptr); }

void CPresetSystemEditor::loadPreset()
{
    files.loadPreset(presetEffect(), frame ? frame->getSystemWindow() : nullptr, this);
    showPendingNames();
}

void CPresetSystemEditor::savePreset() { files.savePreset(presetEffect(), frame ? frame->getSystemWindow() : nullptr); }

// The three notifications only record; the window thread shows them (showPendingNames).
void CPresetSystemEditor::updateProgramName(const char* name) { names.postSelectedName(name); }

void CPresetSystemEditor::programNameLoaded(int index, const char* name) { names.postLoadedName(index, name); }

void CPresetSystemEditor::bankLoaded(const char* programZeroName) { names.postBankLoaded(programZeroName); }

void CPresetSystemEditor::programSelected(int index, const char* name) { names.postProgramSelected(index, name); }

// Applies one batch in a fixed order: loaded names, then the selection, then a rename. The order
// matters because showSelectedName writes to the menu's current entry, which the selection step
// may just have moved.
void CPresetSystemEditor::showPendingNames()
{
    // Taken before the frame is tested, so names reported with no window are dropped here; open
    // reads the current ones from the bank.
    const CNameMailbox::Pending pending = names.take();
    if (!pending.any || !frame)
        return;
    if (programMenu())
        for (int program = 0; program < kNumPrograms; ++program)
            if (pending.loadedMask & (uint64_t(1) << program))
                programMenu()->setEntry(menuEntryForProgram(program), pending.loadedNames[program]);
    if (pending.bankLoaded) {
        if (programMenu())
            programMenu()->setCurrent(pending.selectedProgram, false);
        if (nameField())
            nameField()->setText(pending.bankFirstName);
    }
    // A bank load clears an older rename in the mailbox, so a rename still marked here came after
    // it and rightly replaces the name set above.
    if (pending.selectedRenamed)
        showSelectedName(pending.selectedName);
}
