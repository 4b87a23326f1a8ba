/*
 * Keeps one process-wide copy of the registered drawing callbacks, both null until setDrawnDialogs
 * stores others.
 */
#include "platform/FileDialogs.h"

namespace platform {

namespace {

DrawnDialogs& registered()
{
    static DrawnDialogs dialogs;
    return dialogs;
}

}  // namespace

void setDrawnDialogs(const DrawnDialogs& dialogs) { registered() = dialogs; }

const DrawnDialogs& drawnDialogs() { return registered(); }

}  // namespace platform
