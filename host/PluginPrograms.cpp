/*
 * Moves programs between a plug-in and the in-memory form of VST 2 program and bank files. Loading
 * first compares the plug-in ID and the kind of content, then asks the plug-in whether it accepts
 * the data, and only then writes parameters or a chunk. Saving goes the other way and takes chunks
 * whenever the plug-in's flags announce them. Parameter lists can be reached only through the
 * current program, so work on a whole bank switches programs and chooses one again at the end.
 * Nothing here touches the disk.
 */
#include "host/PluginPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool keepsChunks(CPluginInstance& plugin) { return (plugin.effect()->flags & effFlagsProgramChunks) != 0; }

bool isForThisPlugin(CPluginInstance& plugin, int32_t fileId, std::string& error)
{
    if (fileId == plugin.effect()->uniqueID)
        return true;
    error = "the file is for the plug-in with ID '" + fx::idText(fileId) + "', this plug-in's ID is '" +
            fx::idText(plugin.effect()->uniqueID) + "'";
    return false;
}

// Only -1 is a refusal. A plug-in that does not know the opcode and returns 0 is taken to accept,
// and the load goes on.
bool beginLoad(CPluginInstance& plugin, VstInt32 opcode, int32_t elements, std::string& error)
{
    VstPatchChunkInfo info{};
    info.version = 1;
    info.pluginUniqueID = plugin.effect()->uniqueID;
    info.pluginVersion = plugin.effect()->version;
    info.numElements = elements;
    if (plugin.dispatch(opcode, 0, 0, &info) != -1)
        return true;
    error = opcode == effBeginLoadBank ? "the plug-in refuses this bank (effBeginLoadBank)"
                                       : "the plug-in refuses this program (effBeginLoadProgram)";
    return false;
}

void setName(CPluginInstance& plugin, const std::string& name)
{
    // One char longer than the copied limit and zeroed, because std::string::copy adds no
    // terminator; a longer name is cut.
    char text[kVstMaxProgNameLen + 1] = {};
    name.copy(text, kVstMaxProgNameLen);
    plugin.dispatch(effSetProgramName, 0, 0, text);
}

// A parameter list into the current program.
bool storeParameters(CPluginInstance& plugin, const fx::CProgramFile& file, std::string& error)
{
    const size_t count = file.parameters.size();
    if (count != (size_t)plugin.numParams()) {
        error = "the file holds " + std::to_string(count) + " parameter values, the plug-in has " +
                std::to_string(plugin.numParams()) + " parameters";
        return false;
    }
    // All values are checked before the first one is set, so a NaN or infinity late in the list
    // cannot leave the program half changed.
    for (size_t p = 0; p < count; ++p)
        if (!std::isfinite(file.parameters[p])) {
            error = "the file's value of parameter " + std::to_string(p) + " is not a number";
            return false;
        }
    // The begin and end calls bracket the parameters and the name as one program change. Both
    // failure returns come earlier, so a begin is not left without its end.
    plugin.dispatch(effBeginSetProgram);
    for (size_t p = 0; p < count; ++p)
        plugin.setParameter((VstInt32)p, file.parameters[p]);
    setName(plugin, file.name);
    plugin.dispatch(effEndSetProgram);
    return true;
}

// Passes index 1 for the current program alone and 0 for the whole bank. On failure the caller's
// chunk is left as it was.
bool takeChunk(CPluginInstance& plugin, bool ofProgram, std::vector<uint8_t>& chunk, std::string& error)
{
    void* data = nullptr;
    const VstIntPtr size = plugin.dispatch(effGetChunk, ofProgram ? 1 : 0, 0, &data);
    if (size <= 0 || !data) {
        error = "the plug-in keeps its programs as chunks but gave none (effGetChunk)";
        return false;
    }
    // The buffer belongs to the plug-in, so its bytes are copied out at once and not freed here.
    const auto* bytes = static_cast<const uint8_t*>(data);
    chunk.assign(bytes, bytes + size);
    return true;
}

fx::CProgramFile currentParameters(CPluginInstance& plugin)
{
    fx::CProgramFile file;
    file.pluginId = plugin.effect()->uniqueID;
    file.pluginVersion = plugin.effect()->version;
    // Cut to one less than the file's name field, which leaves room for a terminating zero.
    file.name = plugin.dispatchText(effGetProgramName).substr(0, fx::kProgramNameSize - 1);
    for (VstInt32 p = 0; p < plugin.numParams(); ++p)
        file.parameters.push_back(plugin.getParameter(p));
    return file;
}

}  // namespace

// The fallback really switches programs in the plug-in, so listing names can have side effects
// there. With program 2 current, asking for 5 sends effSetProgram 5, reads the name and sends
// effSetProgram 2; asking for 2 reads the name without switching. The index is not checked against
// the number of programs.
std::string programName(CPluginInstance& plugin, VstInt32 index)
{
    char text[512] = {};
    if (plugin.dispatch(effGetProgramNameIndexed, index, -1, text)) {
        text[sizeof text - 1] = 0;
        return text;
    }
    const VstIntPtr current = plugin.dispatch(effGetProgram);
    if (index == current)
        return plugin.dispatchText(effGetProgramName);
    plugin.dispatch(effSetProgram, 0, index);
    std::string name = plugin.dispatchText(effGetProgramName);
    plugin.dispatch(effSetProgram, 0, current);
    return name;
}

bool selectProgram(CPluginInstance& plugin, VstInt32 index, std::string& error)
{
    const VstInt32 count = plugin.effect()->numPrograms;
    // With 16 programs the valid indices are 0 to 15. A plug-in that reports no programs refuses
    // every index.
    if (index < 0 || index >= count) {
        error = "program " + std::to_string(index) + " out of range (the plug-in has " + std::to_string(count) +
                (count == 1 ? " program)" : " programs)");
        return false;
    }
    plugin.dispatch(effSetProgram, 0, index);
    return true;
}

bool loadProgramFile(CPluginInstance& plugin, const fx::CProgramFile& file, std::string& error)
{
    if (!isForThisPlugin(plugin, file.pluginId, error))
        return false;
    if (file.isChunk && !keepsChunks(plugin)) {
        error = "the file holds a chunk, and the plug-in does not take chunks";
        return false;
    }
    // For a chunk the element count comes from the file's header data, since the chunk's contents
    // are not interpreted here; for a list it is the real number of values.
    if (!beginLoad(plugin, effBeginLoadProgram,
                   file.isChunk ? file.chunkParameterCount : (int32_t)file.parameters.size(), error))
        return false;
    if (!file.isChunk)
        return storeParameters(plugin, file, error);
    plugin.dispatch(effBeginSetProgram);
    // The cast is there only because dispatch takes a plain void pointer. The bytes still belong
    // to the file and are lent for the call.
    plugin.dispatch(effSetChunk, 1, (VstIntPtr)file.chunk.size(), const_cast<uint8_t*>(file.chunk.data()));
    plugin.dispatch(effEndSetProgram);
    return true;
}

bool loadBankFile(CPluginInstance& plugin, const fx::CBankFile& file, std::string& note, std::string& error)
{
    if (!isForThisPlugin(plugin, file.pluginId, error))
        return false;
    if (file.isChunk && !keepsChunks(plugin)) {
        error = "the file holds a chunk, and the plug-in does not take chunks";
        return false;
    }
    const VstInt32 programCount = plugin.effect()->numPrograms;
    // Read before anything is loaded, as the loop below changes the current program and a bank
    // chunk may do so too.
    const VstIntPtr before = plugin.dispatch(effGetProgram);
    if (!beginLoad(plugin, effBeginLoadBank, file.isChunk ? file.chunkProgramCount : (int32_t)file.programs.size(),
                   error))
        return false;
    if (file.isChunk) {
        plugin.dispatch(effSetChunk, 0, (VstIntPtr)file.chunk.size(), const_cast<uint8_t*>(file.chunk.data()));
    } else {
        // This also protects the cast below: a negative count turned into size_t would become
        // huge, and min would no longer limit the loop.
        if (programCount <= 0 && !file.programs.empty()) {
            error = "the plug-in has no programs to load the bank's programs into";
            return false;
        }
        const size_t loaded = std::min(file.programs.size(), (size_t)programCount);
        for (size_t j = 0; j < loaded; ++j) {
            const fx::CProgramFile& program = file.programs[j];
            // Each program carries its own plug-in ID and is checked again. The order counts,
            // because storeParameters writes into whatever program is current. If one is refused,
            // those stored before it stay in the plug-in.
            if (!isForThisPlugin(plugin, program.pluginId, error) || !selectProgram(plugin, (VstInt32)j, error) ||
                !storeParameters(plugin, program, error)) {
                error = "program " + std::to_string(j) + " of the bank: " + error;
                return false;
            }
        }
        // With 20 programs in the file and room for 16, the note names programs 16 to 19.
        // Otherwise note is left untouched, so the caller should pass it in empty.
        if (loaded < file.programs.size())
            note = "the bank holds " + std::to_string(file.programs.size()) + " programs, the plug-in has " +
                   std::to_string(programCount) + ": programs " + std::to_string(loaded) + " to " +
                   std::to_string(file.programs.size() - 1) + " were not loaded";
    }
    // If the file says program 5, the plug-in has 4 and program 2 was chosen before, the result is
    // 2. If the earlier number is out of range as well, no program is chosen.
    const VstInt32 current =
        file.currentProgram >= 0 && file.currentProgram < programCount ? file.currentProgram : (VstInt32)before;
    if (current >= 0 && current < programCount)
        plugin.dispatch(effSetProgram, 0, current);
    return true;
}

bool saveProgramFile(CPluginInstance& plugin, fx::CProgramFile& file, std::string& error)
{
    file = currentParameters(plugin);
    if (!keepsChunks(plugin))
        return true;
    // The ID, version and name read above are kept; the values give way to the chunk, and only
    // their number is recorded.
    file.parameters.clear();
    file.isChunk = true;
    file.chunkParameterCount = plugin.numParams();
    return takeChunk(plugin, true, file.chunk, error);
}

bool saveBankFile(CPluginInstance& plugin, fx::CBankFile& file, std::string& error)
{
    file = fx::CBankFile();
    file.pluginId = plugin.effect()->uniqueID;
    file.pluginVersion = plugin.effect()->version;
    const VstInt32 programCount = plugin.effect()->numPrograms;
    const VstInt32 current = (VstInt32)plugin.dispatch(effGetProgram);
    // An out-of-range answer is stored as 0 in the file, while the raw value is kept in current
    // for the decisions below.
    file.currentProgram = current >= 0 && current < programCount ? current : 0;
    if (keepsChunks(plugin)) {
        file.isChunk = true;
        file.chunkProgramCount = programCount;
        return takeChunk(plugin, false, file.chunk, error);
    }
    if (programCount <= 0) {
        error = "the plug-in has no programs to save as a bank";
        return false;
    }
    // The current program is read as it is, every other one after choosing it.
    file.programs.resize((size_t)programCount);
    // With 3 programs and program 1 current, slot 1 is read before any switch, then 0 and 2, and
    // program 1 is chosen again at the end.
    const bool currentKnown = current >= 0 && current < programCount;
    if (currentKnown)
        file.programs[(size_t)current] = currentParameters(plugin);
    bool switched = false;
    for (VstInt32 j = 0; j < programCount; ++j) {
        if (currentKnown && j == current)
            continue;
        plugin.dispatch(effSetProgram, 0, j);
        switched = true;
        file.programs[(size_t)j] = currentParameters(plugin);
    }
    // A bank of one program that is already current is saved without sending effSetProgram at all.
    // If the current program was unknown, there is nothing to go back to and the last one read
    // stays chosen.
    if (switched && currentKnown)
        plugin.dispatch(effSetProgram, 0, current);
    return true;
}
