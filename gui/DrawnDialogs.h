// Dialogs that the toolkit draws where the system offers none (X11): the "Error..." message
// box and, when no file chooser program is installed, a simple file chooser. They are
// handed to the platform layer (platform::setDrawnDialogs), which calls them.
#pragma once

// Registers the toolkit's dialogs with the platform layer; called by every editor.
void registerDrawnDialogs();
// The zoom level (percent) of the editor the next dialog belongs to: the frame sets it
// before it hands input to its views, which are where dialogs are opened from.
void setDrawnDialogZoom(int percent);
