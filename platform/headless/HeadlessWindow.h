// Script of the headless window layer: what the native build's "user" does. Tests set the
// cursor, buttons, modifiers, time and the answers of pop-up menus and text fields, and
// run code at every turn of a modal mouse loop through the poll hook.
#pragma once

#include "platform/window.h"

#include <functional>
#include <string>
#include <vector>

namespace headlessGui {

// Back to the start state: cursor (0, 0), no buttons, time 1000 ms, double-click time
// 500 ms, screen origin (0, 0), no hook, no answers, no bitmaps registered by tests,
// system scale 1.
void reset();

void setCursor(int screenX, int screenY);
void setButtons(int flags);
int buttons();
void setTicks(uint32_t milliseconds);
void advanceTicks(uint32_t milliseconds);
void setDoubleClickTime(int milliseconds);
// Screen position given to windows created from now on.
void setScreenOrigin(int x, int y);

// Runs on every sleep of the toolkit (each turn of a modal mouse loop), after the clock
// moved on by the time slept. Tests move the mouse and release buttons from here.
void setPollHook(std::function<void()> hook);
// How often the toolkit has slept since reset().
int sleepCount();

// Answers for the next pop-up menu (the item index, -1 for none) and text field.
void answerPopup(int index);
void answerTextEdit(const std::string& text);
void cancelTextEdit();
// Types into the text field that is open without a scripted answer: its text becomes `text`
// (what a commit then reports). False when no such field is open.
bool typeIntoOpenTextEdit(const std::string& text);
struct PopupRecord {
    std::vector<guiPlatform::MenuItem> items;
    int x = 0, y = 0, itemsPerColumn = 0;
    int shown = 0;
};
const PopupRecord& lastPopup();
const guiPlatform::TextEditRequest& lastTextEdit();

// A bitmap resource seen by the toolkit in place of the library's own (0x00RRGGBB rows).
void registerBitmap(int id, int width, int height, const std::vector<uint32_t>& pixels);

// The scale that systemScale() reports (the display's DPI / 96).
void setSystemScale(double scale);
// A window's size in device pixels (as created, then as resized) and its resizes.
void windowSize(guiPlatform::Window* window, int& width, int& height);
int resizeCount(guiPlatform::Window* window);

// Windows alive now, and the last one created (null when none).
int windowCount();
guiPlatform::Window* lastWindow();
// Feeds input into a window as the system would.
void sendMouseDown(guiPlatform::Window* window, int x, int y, int flags);
bool sendWheel(guiPlatform::Window* window, int x, int y, float notches, int flags);
bool sendKey(guiPlatform::Window* window, const guiPlatform::KeyPress& key);
void sendPaint(guiPlatform::Window* window);
// Regions invalidated since the window was created.
int invalidateCount(guiPlatform::Window* window);

}  // namespace headlessGui
