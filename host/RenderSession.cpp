/*
 * Drives a plug-in through a render: opening and configuring it, applying parameters, shaping file
 * audio to its inputs, then processing in blocks. preparePlugin has to come before renderAudio,
 * because the precision announced to the plug-in there must match the sample type the render uses.
 * Audio travels as doubles per channel, is converted to the plug-in's sample type in block buffers
 * and is gathered as doubles again. Failures come back as false with a message in error.
 */
#include "host/RenderSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void openPlugin(CPluginInstance& plugin, const CHostOptions& options)
{
    plugin.open();
    plugin.setup();
    // A plug-in without 64-bit support is not told a precision; if 64-bit was requested,
    // renderAudio is what turns that into an error.
    if (plugin.canDoubleReplacing())
        plugin.setProcessPrecision(options.doublePrecision);
    // Zero speakerInputs means no arrangement was asked for. A refusal is only noted on stderr and
    // the session goes on.
    if (options.speakerInputs > 0 && !plugin.setSpeakerArrangement(options.speakerInputs, options.speakerOutputs))
        std::fprintf(stderr, "note: the plug-in refused the speaker arrangement %d:%d\n", options.speakerInputs,
                     options.speakerOutputs);
}

bool setParameters(CPluginInstance& plugin, const CHostOptions& options, std::string& error,
                   const CParamObserver& observer)
{
    // Stops at the first failure, leaving the assignments before it in effect and already reported
    // to the observer.
    for (const CParamAssignment& assignment : options.params) {
        VstInt32 index;
        if (!applyParam(plugin, assignment, index, error))
            return false;
        if (observer)
            observer(index, assignment.value);
    }
    return true;
}

bool preparePlugin(CPluginInstance& plugin, const CHostOptions& options, std::string& error,
                   const CParamObserver& observer)
{
    openPlugin(plugin, options);
    return setParameters(plugin, options, error, observer);
}

CAudioData pluginInput(const CPluginInstance& plugin, const CHostOptions& options, const CAudioData& file)
{
    CAudioData input;
    input.sampleRate = file.sampleRate;
    size_t frames = file.frames();
    int inputs = plugin.effect()->numInputs;
    for (int c = 0; c < inputs; ++c) {
        // With 4 plug-in inputs, speakerInputs 1 and a stereo file, input 0 gets the left channel
        // and inputs 1 to 3 get silence. Without an arrangement, inputs 0 and 1 get the file's
        // channels and 2 and 3 stay silent.
        bool silenced = options.speakerInputs > 0 && c >= options.speakerInputs;
        if (!silenced && (size_t)c < file.channels.size())
            input.channels.push_back(file.channels[(size_t)c]);
        else if (!silenced && file.channels.size() == 1)
            input.channels.push_back(file.channels[0]);
        else
            input.channels.emplace_back(frames, 0.0);
    }
    return input;
}

namespace {

// The pointer arrays refer to memory owned by the stores, so the stores must not be resized after
// construction.
template <typename Sample> struct CBlockBuffers {
    std::vector<std::vector<Sample>> inputStore, outputStore;
    std::vector<Sample*> inputs, outputs;

    CBlockBuffers(int numInputs, int numOutputs, size_t capacity, bool inPlace)
        : inputStore((size_t)numInputs, std::vector<Sample>(capacity)),
          outputStore((size_t)numOutputs, std::vector<Sample>(capacity))
    {
        for (auto& channel : inputStore)
            inputs.push_back(channel.data());
        // In place, 2 inputs and 4 outputs make outputs 0 and 1 share the input buffers while 2
        // and 3 use their own. This has to run before the null is appended to inputs, or the size
        // check would count that null as a channel.
        for (size_t c = 0; c < outputStore.size(); ++c)
            outputs.push_back(inPlace && c < inputs.size() ? inputs[c] : outputStore[c].data());
        // Never hand out a null array, even to a plug-in without inputs or outputs.
        inputs.push_back(nullptr);
        outputs.push_back(nullptr);
    }
};

template <typename Sample, typename Process>
void runBlocks(CPluginInstance& plugin, CHostOptions& options, const CAudioData& input, CAudioData& output,
               Process process)
{
    AEffect* effect = plugin.effect();
    size_t frames = input.frames();
    size_t capacity = (size_t)std::max<VstInt32>(1, options.blocks.largest());
    CBlockBuffers<Sample> buffers(effect->numInputs, effect->numOutputs, capacity, options.inPlace);
    std::vector<std::vector<double>> produced((size_t)effect->numOutputs, std::vector<double>(frames));
    size_t position = 0;
    // 1000 frames in blocks of 512 give calls of 512 and 488. Empty input still makes one call
    // with zero frames. Progress depends on sizeOf returning at least 1, and the buffers on it
    // never exceeding largest().
    for (size_t call = 0; position < frames || frames == 0; ++call) {
        size_t size = std::min<size_t>((size_t)options.blocks.sizeOf(call), frames - position);
        for (size_t c = 0; c < buffers.inputStore.size(); ++c)
            for (size_t n = 0; n < size; ++n)
                buffers.inputStore[c][n] = (Sample)input.channels[c][position + n];
        // Stale output from the last block must not pass for the plug-in's work.
        for (size_t c = 0; c < buffers.outputStore.size(); ++c)
            if (!(options.inPlace && c < buffers.inputStore.size()))
                std::fill(buffers.outputStore[c].begin(), buffers.outputStore[c].end(), (Sample)0);
        process(buffers.inputs.data(), buffers.outputs.data(), (VstInt32)size);
        // Copied out before the next block is loaded, since in-place outputs share memory with the
        // inputs.
        for (size_t c = 0; c < produced.size(); ++c)
            for (size_t n = 0; n < size; ++n)
                produced[c][position + n] = (double)buffers.outputs[c][n];
        position += size;
        if (frames == 0)
            break;
    }
    output.sampleRate = input.sampleRate;
    output.channels = std::move(produced);
}

}  // namespace

bool renderAudio(CPluginInstance& plugin, CHostOptions& options, const CAudioData& input, CAudioData& output,
                 std::string& error)
{
    // Both capability checks come before resume, so a rejected render leaves the plug-in's state
    // alone.
    if (options.doublePrecision && !plugin.canDoubleReplacing()) {
        error = "the plug-in does not offer 64-bit processing (no effFlagsCanDoubleReplacing)";
        return false;
    }
    if (!options.doublePrecision && !plugin.canReplacing()) {
        error = "the plug-in does not offer processReplacing (no effFlagsCanReplacing)";
        return false;
    }
    if (options.resume) {
        plugin.resume();
        plugin.startProcess();
    }
    if (options.doublePrecision)
        runBlocks<double>(plugin, options, input, output,
                          [&](double** in, double** out, VstInt32 n) { plugin.processDouble(in, out, n); });
    else
        runBlocks<float>(plugin, options, input, output,
                         [&](float** in, float** out, VstInt32 n) { plugin.processFloat(in, out, n); });
    plugin.stopProcess();
    plugin.suspend();
    // Only ever trims: 8 outputs with speakerOutputs 2 leave the first 2 channels.
    if (options.speakerOutputs > 0 && (size_t)options.speakerOutputs < output.channels.size())
        output.channels.resize((size_t)options.speakerOutputs);
    return true;
}
