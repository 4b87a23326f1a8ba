// The Linux plug-in's editor as a host that embeds it meets it: opened into a window of
// the host's own X connection, driven by effEditIdle, and hosts that are careless about
// the order of things (the parent window destroyed before effEditClose, effEditClose
// without any idle, an error handler of the host's own that must still see its errors).
#include "host/PluginLibrary.h"
#include "tests/editor/XvfbServer.h"
#include "vst/aeffect.h"

#include <gtest/gtest.h>

#include <string>

// Last: Xlib's macros (None, Bool...) would break the headers above.
#include <X11/Xlib.h>

namespace {

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

typedef AEffect*(VSTCALLBACK* EntryProc)(audioMasterCallback);

int hostErrors = 0;
int countHostError(Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

class X11EmbeddingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new XvfbServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server && server->running()) << "Xvfb did not start";
        display = XOpenDisplay(nullptr);
        ASSERT_TRUE(display);
        hostErrors = 0;
        XSetErrorHandler(countHostError);
        std::string error;
        library = CPluginLibrary::open(MK_PLUGIN_PATH, error);
        ASSERT_TRUE(library) << error;
        auto entry = reinterpret_cast<EntryProc>(library->findSymbol("VSTPluginMain"));
        ASSERT_TRUE(entry);
        effect = entry(hostCallback);
        ASSERT_TRUE(effect);
        dispatch(effOpen);
    }
    void TearDown() override
    {
        if (effect)
            dispatch(effClose);
        library.reset();
        if (display) {
            // The plug-in gave the host its error handler back.
            EXPECT_EQ(XSetErrorHandler(nullptr), &countHostError);
            XCloseDisplay(display);
        }
    }

    VstIntPtr dispatch(VstInt32 opcode, void* pointer = nullptr)
    {
        return effect->dispatcher(effect, opcode, 0, 0, pointer, 0.0f);
    }
    ::Window newParent()
    {
        ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 400, 309, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    }
    void* handle(::Window window) { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }
    int childCount(::Window window)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, window, &root, &parent, &children, &count);
        if (children)
            XFree(children);
        return static_cast<int>(count);
    }
    void idle(int times)
    {
        for (int i = 0; i < times; ++i)
            dispatch(effEditIdle);
    }

    static XvfbServer* server;
    Display* display = nullptr;
    std::unique_ptr<CPluginLibrary> library;
    AEffect* effect = nullptr;
};

XvfbServer* X11EmbeddingTest::server = nullptr;

TEST_F(X11EmbeddingTest, TheEditorIsAChildOfTheHostsWindowUntilItCloses)
{
    const ::Window parent = newParent();
    ASSERT_NE(dispatch(effEditOpen, handle(parent)), 0);
    idle(3);
    EXPECT_EQ(childCount(parent), 1);
    dispatch(effEditClose);
    XSync(display, False);
    EXPECT_EQ(childCount(parent), 0);
    EXPECT_EQ(hostErrors, 0);
}

TEST_F(X11EmbeddingTest, AParentThatIsNoWindowOpensNothing)
{
    EXPECT_EQ(dispatch(effEditOpen, handle(0x7ffff0)), 0);
    idle(2);
    dispatch(effEditClose);
    EXPECT_EQ(hostErrors, 0);
}

// Cases of hosts that destroy their window first: idles after it, none, a new opening.
TEST_F(X11EmbeddingTest, AParentDestroyedBeforeTheCloseIsNoCrash)
{
    for (int idlesAfter : {0, 1, 5}) {
        const ::Window parent = newParent();
        ASSERT_NE(dispatch(effEditOpen, handle(parent)), 0) << idlesAfter;
        idle(3);
        XDestroyWindow(display, parent);
        XSync(display, False);
        idle(idlesAfter);
        dispatch(effEditClose);
    }
    // The editor still opens and draws in a new window afterwards.
    const ::Window parent = newParent();
    ASSERT_NE(dispatch(effEditOpen, handle(parent)), 0);
    idle(3);
    EXPECT_EQ(childCount(parent), 1);
    dispatch(effEditClose);
    EXPECT_EQ(hostErrors, 0);
}

TEST_F(X11EmbeddingTest, ErrorsOfTheHostsConnectionStillReachTheHostsHandler)
{
    const ::Window parent = newParent();
    ASSERT_NE(dispatch(effEditOpen, handle(parent)), 0);
    idle(2);
    XDestroyWindow(display, 0x1234);  // no window of anybody's
    XSync(display, False);
    EXPECT_EQ(hostErrors, 1);
    dispatch(effEditClose);
}

}  // namespace
