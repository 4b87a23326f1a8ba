// Running audio through a loaded plug-in with the call sequence a host sends.
#pragma once

#include "host/AudioFile.h"
#include "host/HostOptions.h"
#include "host/PluginInstance.h"

#include <functional>

// Called after each parameter is set (index resolved).
using CParamObserver = std::function<void(VstInt32 index, float value)>;

// effOpen, sample rate and block size, precision and speaker arrangement.
void openPlugin(CPluginInstance& plugin, const CHostOptions& options);
// The options' parameters, in order. False with error when a parameter cannot be set.
bool setParameters(CPluginInstance& plugin, const CHostOptions& options, std::string& error,
                   const CParamObserver& observer = nullptr);
// Both of these.
bool preparePlugin(CPluginInstance& plugin, const CHostOptions& options, std::string& error,
                   const CParamObserver& observer = nullptr);

// The plug-in's input as the host feeds it from a file: one channel per plug-in input.
// A mono file feeds every input; inputs beyond a speaker arrangement's count get silence.
CAudioData pluginInput(const CPluginInstance& plugin, const CHostOptions& options, const CAudioData& file);

// Resumes (unless told not to), processes the whole input in the options' blocks,
// stops and suspends. The output has one channel per plug-in output, or as many as the
// speaker arrangement's output count.
bool renderAudio(CPluginInstance& plugin, CHostOptions& options, const CAudioData& input, CAudioData& output,
                 std::string& error);
