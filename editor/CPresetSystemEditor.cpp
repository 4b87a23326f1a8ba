/*
 * Runs the preset bar: builds its controls into a frame the derived editor has already made, and
 * passes what the user does on to the effect. Actions come in through valueChanged or direct calls
 * such as stepProgram and loadBank. Name changes travel the other way: the effect's notifications
 * only post to the names mailbox, and showPendingNames moves them to the controls, on idle or
 * straight after an action here. The control pointers are borrowed from the frame, so they must be
 * cleared before it is destroyed.
 */
#include "editor/CPresetSystemEditor.h"

#include "editor/EditorLayout.h"
#include "editor/controls/PresetButtons.h"

#include <algorithm>
#include <cstring>

using namespace editorLayout;

namespace {

constexpr CColor kNameBackColor{kNameFieldColour.red, kNameFieldColour.green, kNameFieldColour.blue, 255};
constexpr CColor kNameTextColor{76, 76, 72, 255};
constexpr int kLastProgram = kNumPrograms - 1;

CRect toRect(const Box& box) { return CRect(box.left, box.top, box.right, box.bottom); }

// At most the first 24 characters of a name, terminated.
void shortenName(const char* name, char* shortened)
{
    // Zeroing the whole buffer first supplies the terminator, and makes a null name an empty
    // string. The destination needs kProgramNameLength + 1 bytes; a 30-character name keeps its
    // first 24.
    std::memset(shortened, 0, kProgramNameLength + 1);
    if (name)
        std::memcpy(shortened, name, strnlen(name, kProgramNameLength));
}

}  // namespace

CPresetSystemEditor::CPresetSystemEditor(CPresetSystemEffect* effect) : AEffGUIEditor(effect)
{
    // From here on the effect can send name notifications, even with no window open; they wait in
    // the mailbox.
    if (effect)
        effect->setPresetSystemView(this);
}

CPresetSystemEditor::~CPresetSystemEditor()
{
    forgetBarControls();
    // An effect that is being destroyed (its record no longer names it) deletes its editor
    // after its own parts are gone: only a living effect is told to forget the view.
    if (effect && AudioEffect::fromAeffect(effect->getAeffect()) == effect) {
        auto* owner = static_cast<CPresetSystemEffect*>(effect);
        // Another view may have registered since; only this one's own registration is withdrawn.
        if (owner->getPresetSystemView() == this)
            owner->setPresetSystemView(nullptr);
    }
}

void CPresetSystemEditor::programName(long index, char* name)
{
    // Emptied first, so a missing effect or program record leaves a valid empty name. The buffer
    // must hold kProgramNameLength + 1 characters.
    name[0] = 0;
    if (CProgram* program = presetEffect() ? presetEffect()->getProgramRecord(static_cast<VstInt32>(index)) : nullptr)
        program->getName(name);
}

// Needs the frame to exist already: ADEditor::open creates it, adds its main controls and calls
// this last. Returns false without a frame or an effect.
bool CPresetSystemEditor::open(void*)
{
    CPresetSystemEffect* owner = presetEffect();
    if (!frame || !owner)
        return false;
    // Names reported while the window was closed are read from the bank below.
    names.take();
    const int windowHeight = rect.bottom - rect.top;
    // This reference belongs to this function and is dropped after the loop; the name field holds
    // its own.
    CBitmap* background = new CBitmap(kBitmapBackground);
    char name[kProgramNameLength + 1];
    const long selected = owner->getSelectedProgram();

    for (const BarControl& row : kBarControls) {
        const CRect size = toRect(barRect(row, windowHeight));
        CControl* control = nullptr;
        switch (row.kind) {
        case BarKind::nameField: {
            programName(selected, name);
            nameField = new CTextEdit(size, this, row.tag, name, background, 0);
            // Offsetting the picture by the field's own position draws the part of the window
            // background that lies beneath it.
            nameField->setBackOffset(CPoint(size.left, size.top));
            nameField->setBackColor(kNameBackColor);
            nameField->setFont(kNormalFontSmall);
            nameField->setFontColor(kNameTextColor);
            nameField->setFrameColor(kNameTextColor);
            nameField->setHoriAlign(kCenterText);
            control = nameField;
            break;
        }
        case BarKind::programMenu: {
            programMenu = new COptionMenu(size, this, row.tag, nullptr, nullptr, 0);
            for (int program = 0; program < kNumPrograms; ++program) {
                programName(program, name);
                programMenu->addEntry(name, menuEntryForProgram(program));
                if (program == 0)
                    programMenu->addSeparator(kMenuSeparatorEntry);
            }
            programMenu->setNbItemsPerColumn(kMenuItemsPerColumn);
            // Where the toolkit draws the menu itself (Linux), it looks like the name field.
            programMenu->setFont(kNormalFontSmall);
            programMenu->setFontColor(kNameTextColor);
            programMenu->setBackColor(kNameBackColor);
            programMenu->setStyle(kCheckStyle | kNoDrawStyle);
            // With false the toolkit leaves separators out of the count, so the program number can
            // be passed as it is. If the separator sits right behind program 0, program 3 is entry
            // 4 but is given here as 3.
            programMenu->setCurrent(selected, false);
            control = programMenu;
            break;
        }
        case BarKind::rocker: {
            CBitmap* bitmap = new CBitmap(row.bitmapId);
            programRocker =
                new CPSRockerSwitch(size, this, row.tag, kBarImageHeight, bitmap, CPoint(0, 0), kHorizontal, this);
            // Integer division leaves an odd pixel to the right half: edges 10 and 31 give a
            // middle of 20, so the halves are 10 and 11 wide.
            const int middle = (size.left + size.right) / 2;
            programRocker->setHalves(CRect(size.left, size.top, middle, size.bottom),
                                     CRect(middle, size.top, size.right, size.bottom));
            bitmap->forget();
            control = programRocker;
            break;
        }
        case BarKind::fileButton: {
            CBitmap* bitmap = new CBitmap(row.bitmapId);
            auto* button =
                new CSaveLoadButton(size, this, row.tag, kBarImageHeight, bitmap, CPoint(0, 0), row.action, this);
            bitmap->forget();
            // An action without a slot still gets its button in the frame, but idle and
            // getBarControl will not know it.
            if (CSaveLoadButton** slot = fileButtonSlot(row.action))
                *slot = button;
            control = button;
            break;
        }
        case BarKind::memoryButton: {
            CBitmap* bitmap = new CBitmap(row.bitmapId);
            auto* button = new CPSOnOffButton(size, this, row.tag, bitmap);
            bitmap->forget();
            if (CPSOnOffButton** slot = memoryButtonSlot(row.tag))
                *slot = button;
            control = button;
            break;
        }
        }
        // The frame owns the control from here on; the members filled above are only for finding
        // it again.
        frame->addView(control);
    }
    background->forget();
    return true;
}

// Gives the address of the member, so that open can store the new button in it; null for an action
// that has no member.
CSaveLoadButton** CPresetSystemEditor::fileButtonSlot(PresetFileAction action)
{
    switch (action) {
    case PresetFileAction::loadBank:
        return &loadBankButton;
    case PresetFileAction::saveBank:
        return &saveBankButton;
    case PresetFileAction::loadPreset:
        return &loadPresetButton;
    case PresetFileAction::savePreset:
        return &savePresetButton;
    case PresetFileAction::none:
        break;
    }
    return nullptr;
}

CPSOnOffButton** CPresetSystemEditor::memoryButtonSlot(int tag)
{
    switch (tag) {
    case kRecallATag:
        return &recallAButton;
    case kRecallBTag:
        return &recallBButton;
    case kStoreATag:
        return &storeAButton;
    case kStoreBTag:
        return &storeBButton;
    default:
        return nullptr;
    }
}

// Clears the pointers without deleting anything, as the controls belong to the frame. A new
// control member must be added here too, or it would dangle after the window closes.
void CPresetSystemEditor::forgetBarControls()
{
    nameField = nullptr;
    programMenu = nullptr;
    programRocker = nullptr;
    saveBankButton = loadBankButton = savePresetButton = loadPresetButton = nullptr;
    recallAButton = recallBButton = storeAButton = storeBButton = nullptr;
}

// ADEditor::close closes the frame before this call, while the bar can still take a last edit, and
// destroys it afterwards. Keep that order, so that no pointer here outlives its control.
void CPresetSystemEditor::close() { forgetBarControls(); }

CControl* CPresetSystemEditor::getBarControl(long tag) const
{
    CControl* const controls[] = {nameField,      programMenu,      programRocker,    loadBankButton,
                                  saveBankButton, loadPresetButton, savePresetButton, recallAButton,
                                  recallBButton,  storeAButton,     storeBButton};
    // The members are null while the window is closed, so the search then finds nothing and the
    // result is null.
    for (CControl* control : controls)
        if (control && control->getTag() == tag)
            return control;
    return nullptr;
}

void CPresetSystemEditor::idle()
{
    if (!effect || !frame)
        return;
    showPendingNames();
    CView* underMouse = frame->getCurrentView();
    CPoint where;
    frame->getCurrentLocation(where);
    CSaveLoadButton* const fileButtons[] = {loadBankButton, saveBankButton, loadPresetButton, savePresetButton};
    CPSOnOffButton* const memoryButtons[] = {recallAButton, recallBButton, storeAButton, storeBButton};
    // Hover is polled, not driven by events: everything is switched off first, then the one
    // control under the mouse is switched on. A button the mouse has left therefore goes dark at
    // the next idle.
    for (CSaveLoadButton* button : fileButtons)
        if (button)
            button->setHover(false);
    if (programRocker)
        programRocker->setHover(false, where);
    for (CPSOnOffButton* button : memoryButtons)
        if (button)
            button->setHover(false);
    if (!underMouse)
        return;
    for (CSaveLoadButton* button : fileButtons)
        if (button && underMouse == button)
            button->setHover(true);
    if (programRocker && underMouse == programRocker)
        programRocker->setHover(true, where);
    for (CPSOnOffButton* button : memoryButtons)
        if (button && underMouse == button)
            button->setHover(true);
}

void CPresetSystemEditor::valueChanged(CDrawContext*, CControl* control)
{
    CPresetSystemEffect* owner = presetEffect();
    if (!control || !owner)
        return;
    switch (control->getTag()) {
    case kNameFieldTag:
        if (nameField && control == nameField)
            renameProgram(nameField->getText());
        break;
    case kProgramMenuTag:
        if (programMenu && control == programMenu) {
            char text[COptionMenu::kMaxEntryLength + 1] = {};
            // Separators are not counted here either, so this is a program number, as
            // selectProgram expects; text receives the entry's name.
            const long index = programMenu->getCurrent(text, false);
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
        owner->storeMemoA();
        break;
    case kStoreBTag:
        owner->storeMemoB();
        break;
    default:
        // ADEditor sends every control's change through here first, so the knobs, the switch and
        // other tags this bar does not handle end here.
        return;
    }
    // A recall renamed the program through the effect: show it now, not an idle later.
    showPendingNames();
}

void CPresetSystemEditor::showSelectedName(const char* name)
{
    if (nameField)
        nameField->setText(name);
    if (programMenu) {
        // Unlike the call in valueChanged, getCurrent counts separators here, because setEntry
        // wants the position in the menu and not the program number.
        programMenu->setEntry(programMenu->getCurrent(), name);
        programMenu->setEntry(0, name);
    }
}

void CPresetSystemEditor::renameProgram(const char* name)
{
    char shortened[kProgramNameLength + 1];
    shortenName(name, shortened);
    // The controls show the shortened name, the same text the effect is given below, so a long
    // typed name does not stay on screen in full.
    showSelectedName(shortened);
    if (nameField)
        nameField->setText(shortened);
    if (presetEffect())
        presetEffect()->editorProgramNameChanged(shortened);
    // Takes whatever the effect posted in answer to the rename now, instead of at the next idle.
    showPendingNames();
}

void CPresetSystemEditor::selectProgram(long index, const char* name)
{
    // An index outside the programs, such as -1, changes neither the controls nor the effect.
    if (index < 0 || index > kLastProgram)
        return;
    if (nameField)
        nameField->setText(name);
    if (programMenu)
        programMenu->setEntry(0, name);
    if (presetEffect())
        presetEffect()->recallProgram(static_cast<VstInt32>(index));
    showPendingNames();
}

void CPresetSystemEditor::stepProgram(bool up)
{
    CPresetSystemEffect* owner = presetEffect();
    if (!owner)
        return;
    // Steps stop at both ends instead of wrapping: down from program 0 gives -1, clamped to 0. The
    // recall below still runs then, on the same program.
    const long index = std::clamp<long>(owner->getSelectedProgram() + (up ? 1 : -1), 0, kLastProgram);
    if (programMenu)
        programMenu->setCurrent(index, false);
    char name[kProgramNameLength + 1];
    programName(index, name);
    if (nameField)
        nameField->setText(name);
    if (programMenu)
        programMenu->setEntry(0, name);
    owner->recallProgram(static_cast<VstInt32>(index));
    showPendingNames();
}

void CPresetSystemEditor::loadBank()
{
    // Loading may post many names at once; the call after it shows them together. If the window
    // has gone by then, they are dropped and the next open reads the bank.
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

// Posted as a selection of program 0, so the menu moves there along with the name.
void CPresetSystemEditor::bankLoaded(const char* programZeroName) { names.postBankLoaded(programZeroName); }

void CPresetSystemEditor::programSelected(int index, const char* name) { names.postProgramSelected(index, name); }

void CPresetSystemEditor::showPendingNames()
{
    // Taken before the frame is tested, so names that arrive with the window closed are discarded
    // here; open reads the current ones from the bank.
    const CNameMailbox::Pending pending = names.take();
    if (!pending.any || !frame)
        return;
    // Bit n of the mask stands for program n: a load that named programs 0 and 5 gives 1 + 32 =
    // 33. The 64-bit shift is needed because the mailbox allows up to 64 programs.
    if (programMenu)
        for (int program = 0; program < kNumPrograms; ++program)
            if (pending.loadedMask & (uint64_t(1) << program))
                programMenu->setEntry(menuEntryForProgram(program), pending.loadedNames[program]);
    if (pending.bankLoaded) {
        if (programMenu)
            programMenu->setCurrent(pending.selectedProgram, false);
        if (nameField)
            nameField->setText(pending.bankFirstName);
    }
    // Must come after the bank load: showSelectedName writes to the menu's current entry, which
    // setCurrent has just moved. A rename still flagged is also the newer of the two, since
    // posting a bank load clears an earlier one.
    if (pending.selectedRenamed)
        showSelectedName(pending.selectedName);
}
