// The effect's side of the editor: creating it and telling it about changes.
#include "editor/ADEditor.h"
#include "shell/AutoComp.h"

void AutoComp::createEditor()
{
    new ADEditor(this, [this] { return getMeterGain(); });  // attaches itself; the base class deletes it
}

namespace {

ADEditor* editorOf(AudioEffect* effect) { return static_cast<ADEditor*>(effect->getEditor()); }

}  // namespace

void AutoComp::notifyEditorOfParameter(VstInt32 index, float value)
{
    if (ADEditor* editor = editorOf(this))
        editor->setParameter(index, value);
}

void AutoComp::restEditorMeter()
{
    if (ADEditor* editor = editorOf(this))
        editor->clearMeter();
}
