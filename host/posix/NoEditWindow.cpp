// The aarch64 test build has no window system: mkhost edit says so (render, info, generate and
// bench work as everywhere).
#include "host/EditWindow.h"

std::unique_ptr<CEditWindow> CEditWindow::create(const std::string&, int, int, std::string& error)
{
    error = "this build of mkhost has no window system (no X11 in its cross root)";
    return nullptr;
}
