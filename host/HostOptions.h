// Options shared by the subcommands that drive a plug-in: what the host announces, how
// it calls the plug-in, and the parameters it sets first.
#pragma once

#include "host/PluginInstance.h"

#include <cstdint>
#include <string>
#include <vector>

// A parameter to set: by index, or by name (resolved once the plug-in is loaded).
struct CParamAssignment {
    VstInt32 index = -1;
    std::string name;
    float value = 0.0f;
};

// Block sizes of the successive process calls: a fixed size, a cycled list (which may
// contain 0: a call with no frames), or random sizes 0..max from a seed.
struct CBlockPlan {
    std::vector<VstInt32> sizes{512};
    bool random = false;
    VstInt32 randomMax = 0;
    uint32_t seed = 1;

    VstInt32 largest() const;
    // Call n's block size.
    VstInt32 sizeOf(size_t call);
};

struct CHostOptions {
    CHostSettings settings;
    CBlockPlan blocks;
    bool blockAnnounced = false;  // --announce-block given
    bool resume = true;
    bool doublePrecision = false;
    bool inPlace = false;
    int speakerInputs = 0;  // 0: no speaker arrangement sent
    int speakerOutputs = 0;
    std::vector<CParamAssignment> params;
};

// Text of the shared options for --help.
extern const char kHostOptionsHelp[];

// Parses args[i] (and its value) if it is a shared option: returns 1 and advances i,
// 0 if it is not one, -1 with error on a bad value.
int parseHostOption(const std::vector<std::string>& args, size_t& i, CHostOptions& options, std::string& error);
// Called after the last option: derives the announced block size.
void finishHostOptions(CHostOptions& options);

// "INDEX=VALUE" or "NAME=VALUE".
bool parseParamAssignment(const std::string& text, CParamAssignment& assignment, std::string& error);
// Resolves a name and sets the parameter; false with error for an unknown name or index.
bool applyParam(CPluginInstance& plugin, const CParamAssignment& assignment, VstInt32& index, std::string& error);

bool parseInteger(const std::string& text, long long& value);
bool parseNumber(const std::string& text, double& value);
