// A small LV2 host for the UI test: the plug-in through lilv and its X11 UI in a top-level
// window of our own at (0, 0), audio running block by block. It logs what the UI sends
// (port writes, touch gestures, messages) and answers commands read from a file:
//   state    logs the plug-in's selected program, program 0's name and its port values
//   quit     closes the UI and ends
//
// lv2_ui_host PLUGIN_URI COMMAND_FILE [--select N] [--scale S]   (--select: the plug-in's bank
// has program N selected before the UI opens, as after a restored project; --scale: the host
// gives the UI the ui:scaleFactor option S). The UI's resize requests resize the host's window.
#include "lv2/Lv2Messages.h"
#include "lv2/Lv2Ports.h"
#include "lv2/SessionState.h"
#include "shell/AutoComp.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/atom/util.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Frames per run, 256. At the 48000 Hz the plug-in is instantiated with, a block is about 5.3 ms
// of audio, and each audio buffer is sized to exactly this length.
constexpr uint32_t kBlock = 256;

// State shared by the run loop and the UI's callbacks, all on the main thread, so nothing is
// locked. The map feature holds this object's address and the plug-in's ports point into its
// arrays, so a Host must stay where it was built and outlive the instance.
struct Host {
    std::map<std::string, LV2_URID> ids;
    // Ids count up from 1, since 0 is no valid URID: the first URI gets 0 + 1 = 1. A URI seen
    // before keeps its number, because emplace leaves an existing entry alone and returns it.
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID {
                         auto& ids = static_cast<Host*>(handle)->ids;
                         return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
                     }};
    std::unique_ptr<lv2msg::Uris> uris;

    const lv2port::Variant* variant = nullptr;  // of the plug-in's URI: it numbers the ports
    LilvInstance* instance = nullptr;
    // Indexed by control, not by port index; controlAt translates. The plug-in reads these floats
    // directly, so a value stored here takes effect at the next run.
    float controls[lv2port::kControlPortCount] = {};
    // The shown value starts different from the current one, so that the first block with an open
    // UI sends the gain change even while it is still 0.
    float gainChange = 0.0f, shownGainChange = 1.0f, latency = 0.0f;
    // Atoms have to start on 8-byte boundaries, hence the alignment of both message buffers.
    alignas(8) uint8_t control[lv2port::kMessageBufferSize] = {};
    alignas(8) uint8_t notify[lv2port::kMessageBufferSize] = {};
    std::vector<float> audio[4];
    std::vector<std::vector<uint8_t>> pendingMessages;  // from the UI, for the next run
    // Stays set until a valid snapshot has been logged, so the request is repeated in each block
    // until then.
    bool wantState = false;
    uint32_t noise = 1;

    const LV2UI_Descriptor* ui = nullptr;
    LV2UI_Handle uiHandle = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
};

// The control at a port index, or -1.
int32_t controlAt(const Host& host, uint32_t port) { return lv2port::controlAtPortIndex(*host.variant, port); }

const char* symbolOf(const Host& host, uint32_t port)
{
    const int32_t control = controlAt(host, port);
    return control >= 0 ? lv2port::kControlPorts[control].symbol : "?";
}

// Takes two kinds of write: a plain float for a control port (protocol 0), stored where the
// plug-in will read it, and an atom for the control message port, queued for the next runBlock.
// Anything else is dropped without a log line.
void writeFromUi(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
    auto* host = static_cast<Host*>(controller);
    const int32_t controlIndex = controlAt(*host, port);
    if (protocol == 0 && size == sizeof(float) && controlIndex >= 0 && controlIndex < lv2port::kControlPortCount) {
        float& control = host->controls[controlIndex];
        std::memcpy(&control, buffer, sizeof(float));
        std::printf("write %s %.6g\n", symbolOf(*host, port), control);
    } else if (protocol == host->uris->atomEventTransfer && port == lv2port::kControlMessagePort &&
               size >= sizeof(LV2_Atom)) {
        const auto* atom = static_cast<const LV2_Atom*>(buffer);
        const lv2msg::Kind kind = lv2msg::classify(*host->uris, atom);
        std::printf("message %s\n", kind == lv2msg::Kind::snapshot       ? "snapshot"
                                    : kind == lv2msg::Kind::stateRequest ? "request"
                                                                         : "other");
        // Copied, because the buffer belongs to the UI and need not outlive this call.
        host->pendingMessages.emplace_back(static_cast<const uint8_t*>(buffer),
                                           static_cast<const uint8_t*>(buffer) + size);
    }
    // Output to a file or pipe is block buffered; flushing lets a reader see the line while the
    // host is still running.
    std::fflush(stdout);
}

uint32_t touchFromUi(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
{
    std::printf("touch %s %d\n", symbolOf(*static_cast<const Host*>(handle), port), grabbed ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

// Builds the input sequence, runs the plug-in for one block, then passes its replies to the UI.
// Works without a UI as well: the forwarding is skipped while uiHandle is null.
void runBlock(Host& host)
{
    auto* in = reinterpret_cast<LV2_Atom_Sequence*>(host.control);
    lv2msg::startSequence(*host.uris, in);
    auto append = [&](const uint8_t* atom, size_t size) {
        // The sequence's size counts everything after its own atom header, so adding it to the
        // body's address gives the end of the last event, where the next one goes.
        auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(&in->body) + in->atom.size);
        // Events must be in time order; with all of them at frame 0, the order of appending is the
        // order of handling.
        event->time.frames = 0;
        std::memcpy(&event->body, atom, size);
        // The size grows by the time stamp plus the whole atom, padded to 8 bytes. A 20-byte atom
        // adds 8 + 20 = 28, rounded up to 32, which keeps the next event aligned.
        in->atom.size += lv2_atom_pad_size(sizeof(LV2_Atom_Event) - sizeof(LV2_Atom) + size);
    };
    for (const auto& message : host.pendingMessages)
        append(message.data(), message.size());
    // Emptied before the UI is called below, so messages it sends from within port_event are kept
    // for the next block.
    host.pendingMessages.clear();
    alignas(8) uint8_t request[64];
    if (host.wantState)
        append(request, lv2msg::writeStateRequest(*host.uris, request, sizeof request));

    auto* out = reinterpret_cast<LV2_Atom_Sequence*>(host.notify);
    out->atom.type = 0;
    // On entry the size tells the plug-in how much room the output has, and the plug-in replaces
    // it with what it wrote. It therefore has to be set again before every run.
    out->atom.size = sizeof host.notify - sizeof(LV2_Atom);
    for (uint32_t i = 0; i < kBlock; ++i) {
        // A linear congruential generator that wraps at 32 bits, so each start gives the same
        // signal. Read as signed and scaled, the samples lie in -0.5 to 0.5: from the seed 1 the
        // first state is 1015568748, which gives about 0.236.
        host.noise = host.noise * 1664525u + 1013904223u;
        host.audio[0][i] = host.audio[1][i] =
            0.5f * static_cast<float>(static_cast<int32_t>(host.noise)) / 2147483648.0f;
    }
    lilv_instance_run(host.instance, kBlock);

    LV2_ATOM_SEQUENCE_FOREACH(out, event)
    {
        // The event body's own size leaves out its atom header, but the UI expects header and
        // contents together.
        const uint32_t size = sizeof(LV2_Atom) + event->body.size;
        if (host.uiHandle)
            host.ui->port_event(host.uiHandle, lv2port::kNotifyMessagePort, size, host.uris->atomEventTransfer,
                                &event->body);
        auto message = std::make_unique<lv2msg::SnapshotMessage>();
        lv2state::CheckedSnapshot checked;
        if (host.wantState && lv2msg::copySnapshot(*host.uris, &event->body, *message) &&
            !lv2state::checkSnapshot(message->pieces(), checked)) {
            // Cleared only for a snapshot that could be copied and that passed the check; after a
            // bad one the request goes out again. Any valid snapshot arriving meanwhile answers
            // the command.
            host.wantState = false;
            std::printf("state selected=%d name0=%s", checked.selectedProgram, checked.bank.records[0].name);
            for (int32_t control = 0; control < lv2port::kControlPortCount; ++control)
                std::printf(" %s=%.6g", lv2port::kControlPorts[control].symbol, host.controls[control]);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    if (host.uiHandle && host.gainChange != host.shownGainChange) {
        // Remembered so that the UI hears of a gain change only when the value differs from the
        // last one sent.
        host.shownGainChange = host.gainChange;
        host.ui->port_event(host.uiHandle, lv2port::kGainChangePort, sizeof(float), 0, &host.gainChange);
    }
}

// The least a VST 2 effect needs from its host here: version 2400, meaning 2.4, and 0 for every
// other opcode.
VstIntPtr VSTCALLBACK effectHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int select = -1;
    float scale = 0.0f;
    bool argumentsOk = argc >= 3;
    // Options come in pairs of name and value, so a name at the end with no value is a usage
    // error. With four arguments in argv, i = 3 and i + 1 = 4 fails the test.
    for (int i = 3; argumentsOk && i < argc; i += 2) {
        if (i + 1 >= argc)
            argumentsOk = false;
        else if (!std::strcmp(argv[i], "--select"))
            select = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--scale"))
            scale = static_cast<float>(std::atof(argv[i + 1]));
        else
            argumentsOk = false;
    }
    if (!argumentsOk) {
        std::fprintf(stderr, "usage: lv2_ui_host PLUGIN_URI COMMAND_FILE [--select N] [--scale S]\n");
        return 2;
    }
    const std::string commandFile = argv[2];

    Host host;
    host.uris = std::make_unique<lv2msg::Uris>(&host.map);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, argv[1]);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    if (!plugin) {
        std::fprintf(stderr, "no plug-in %s\n", argv[1]);
        return 1;
    }
    LV2_Feature mapFeature{LV2_URID__map, &host.map};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    host.variant = lv2port::variantOfUri(argv[1]);
    host.instance = host.variant ? lilv_plugin_instantiate(plugin, 48000.0, features) : nullptr;
    if (!host.instance)
        return 1;
    // Every control gets its default, converted from the normalised range to the port's own units,
    // before the plug-in first runs.
    for (int32_t control = 0; control < lv2port::kControlPortCount; ++control) {
        const int32_t parameter = lv2port::kControlPorts[control].parameter;
        host.controls[control] = lv2port::portFromNormalised(parameter, parameterInfo(parameter)->defaultValue);
        lilv_instance_connect_port(host.instance, lv2port::controlPortIndex(*host.variant, control),
                                   &host.controls[control]);
    }
    lilv_instance_connect_port(host.instance, lv2port::kGainChangePort, &host.gainChange);
    lilv_instance_connect_port(host.instance, lv2port::kLatencyPort, &host.latency);
    lilv_instance_connect_port(host.instance, lv2port::kControlMessagePort, host.control);
    lilv_instance_connect_port(host.instance, lv2port::kNotifyMessagePort, host.notify);
    for (uint32_t c = 0; c < lv2port::audioPortCount(*host.variant); ++c) {
        // Sized before its address is handed over; resizing the vector later would leave the
        // plug-in with a stale pointer.
        host.audio[c].assign(kBlock, 0.0f);
        lilv_instance_connect_port(host.instance, lv2port::kFirstAudioPort + c, host.audio[c].data());
    }
    lilv_instance_activate(host.instance);
    if (select >= 0) {  // a bank with another program selected, as a restored project has it
        // A separate VST effect, used only to produce a snapshot with the wanted program recalled;
        // it is destroyed at the end of this block. The LV2 instance receives the snapshot as an
        // ordinary message.
        std::unique_ptr<AutoComp> effect(static_cast<AutoComp*>(createEffectInstance(effectHost)));
        effect->recallProgram(select);
        lv2state::Snapshot snapshot;
        lv2state::takeSnapshot(effect->effectCore(), snapshot);
        std::vector<uint8_t> message(lv2msg::kSnapshotAtomCapacity);
        // The vector starts at full capacity and shrinks to the bytes written, as its size becomes
        // the message's size.
        message.resize(lv2msg::writeSnapshot(*host.uris, snapshot, message.data(), message.size()));
        host.pendingMessages.push_back(message);
        for (int32_t control = 0; control < lv2port::kControlPortCount; ++control) {
            const int32_t parameter = lv2port::kControlPorts[control].parameter;
            // The ports must agree with the recalled program, or the plug-in would be given the
            // defaults beside the new bank.
            host.controls[control] = lv2port::portFromNormalised(parameter, effect->getParameter(parameter));
        }
    }
    // Delivers the queued snapshot before the UI exists, so the UI opens on a plug-in that has
    // already received it.
    runBlock(host);

    // The UI's binary, from the plug-in's description.
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    // Ends up as the last UI listed, or null if there is none.
    const LilvUI* found = nullptr;
    LILV_FOREACH(uis, i, uis)
    found = lilv_uis_get(uis, i);
    if (!found) {
        std::fprintf(stderr, "the plug-in has no UI\n");
        return 1;
    }
    char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(found)), nullptr);
    char* bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(found)), nullptr);
    void* library = dlopen(binary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto descriptorOf = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(library, "lv2ui_descriptor"));
    host.ui = descriptorOf ? descriptorOf(0) : nullptr;
    if (!host.ui)
        return 1;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const Window top = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 309, 0, 0, 0);
    XMapWindow(display, top);
    // Waits until the server has processed the window's creation. A UI with its own X connection
    // could otherwise name a parent the server does not know yet.
    XSync(display, False);

    int uiWidth = 0, uiHeight = 0;
    // Static so that the resize callback can use them without a capture; only a captureless lambda
    // converts to the C function pointer needed.
    static Display* resizedDisplay = display;
    static Window resizedWindow = top;
    LV2UI_Resize resize{&host, [](LV2UI_Feature_Handle, int width, int height) -> int {
                            std::printf("resize %d %d\n", width, height);
                            std::fflush(stdout);
                            XResizeWindow(resizedDisplay, resizedWindow, static_cast<unsigned>(width),
                                          static_cast<unsigned>(height));
                            return 0;
                        }};
    LV2UI_Touch touch{
        &host, [](LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) { touchFromUi(handle, port, grabbed); }};
    // The window id itself travels in the data pointer, not the address of a variable holding it.
    LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(top)};
    LV2_Feature resizeFeature{LV2_UI__resize, &resize};
    LV2_Feature touchFeature{LV2_UI__touch, &touch};
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, host.map.map(host.map.handle, LV2_UI__scaleFactor), sizeof(float),
         host.map.map(host.map.handle, LV2_ATOM__Float), &scale},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    // The list ends at its first null, so without a positive scale the options feature is simply
    // left out.
    const LV2_Feature* uiFeatures[] = {
        &mapFeature, &parentFeature, &resizeFeature, &touchFeature, scale > 0.0f ? &optionsFeature : nullptr, nullptr};
    LV2UI_Widget widget = nullptr;
    // From here on the UI may call back, even before this returns and uiHandle is set; the
    // callbacks rely only on the Host and the window.
    host.uiHandle = host.ui->instantiate(host.ui, argv[1], bundle, writeFromUi, &host, &widget, uiFeatures);
    if (!host.uiHandle || !widget) {
        std::fprintf(stderr, "the UI did not open\n");
        return 1;
    }
    host.idle = static_cast<const LV2UI_Idle_Interface*>(host.ui->extension_data(LV2_UI__idleInterface));
    // The host tells the UI its ports' values, as hosts do when a UI opens.
    for (int32_t control = 0; control < lv2port::kControlPortCount; ++control)
        host.ui->port_event(host.uiHandle, lv2port::controlPortIndex(*host.variant, control), sizeof(float), 0,
                            &host.controls[control]);
    (void)uiWidth;
    (void)uiHeight;
    std::printf("opened %lu\n", reinterpret_cast<unsigned long>(widget));
    std::fflush(stdout);

    size_t commandsRead = 0;
    bool quit = false;
    while (!quit) {
        std::ifstream commands(commandFile);
        std::string line;
        for (size_t n = 0; std::getline(commands, line); ++n) {
            if (n < commandsRead)
                continue;
            commandsRead = n + 1;
            if (line == "quit")
                quit = true;
            else if (line == "state")
                host.wantState = true;
        }
        runBlock(host);
        if (host.idle)
            host.idle->idle(host.uiHandle);
        // Discards the window's events so that they do not pile up. XPending also flushes the
        // output buffer, which sends out resize requests made by the UI.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        // One block per pass of at least 10 ms, so the audio runs slower than real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (host.wantState)  // a last state asked for with quit
        runBlock(host);
    // The UI closes before its parent window is destroyed, since destroying the parent would take
    // the UI's child window with it.
    host.ui->cleanup(host.uiHandle);
    XDestroyWindow(display, top);
    XCloseDisplay(display);
    lilv_instance_deactivate(host.instance);
    // The instance, the UI list and the node are released before the world they came from.
    lilv_instance_free(host.instance);
    lilv_free(binary);
    lilv_free(bundle);
    lilv_uis_free(uis);
    lilv_node_free(uri);
    lilv_world_free(world);
    std::printf("finished\n");
    return 0;
}
