// The native build's stand-in: the plug-in's editor draws into its own headless canvas,
// so the host only needs a handle to pass and a loop that never sees a close.
#include "host/EditWindow.h"

namespace {

class CHeadlessEditWindow : public CEditWindow {
public:
    void* handle() override { return &anchor; }
    void clientOrigin(int& x, int& y) override { x = y = 0; }
    bool pumpMessages() override { return true; }
    bool saveScreenshot(const std::string&, std::string& error) override
    {
        error = "screenshots need the Windows build (the native editor draws without a screen)";
        return false;
    }
    CResourceCount countResources() override { return CResourceCount(); }

private:
    int anchor = 0;
};

}  // namespace

std::unique_ptr<CEditWindow> CEditWindow::create(const std::string&, int, int, std::string&)
{
    return std::make_unique<CHeadlessEditWindow>();
}
