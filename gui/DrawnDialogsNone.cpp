// Windows lends its own message boxes and file dialogs: the toolkit registers none.
#include "gui/DrawnDialogs.h"

void registerDrawnDialogs() { }
void setDrawnDialogZoom(int) { }
