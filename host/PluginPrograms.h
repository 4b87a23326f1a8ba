// A plug-in's programs through the VST 2 interface alone: their names, choosing one, and
// the standard program and bank files loaded into it and saved from it (as parameter
// lists, or as the plug-in's chunks when it keeps its programs as chunks).
#pragma once

#include "fxfiles/FxFiles.h"
#include "host/PluginInstance.h"

#include <string>

// Program `index`'s name: effGetProgramNameIndexed, or, for a plug-in that does not answer
// it, effGetProgramName after effSetProgram (the current program is chosen again after).
std::string programName(CPluginInstance& plugin, VstInt32 index);

// effSetProgram; false with error for an index the plug-in does not have.
bool selectProgram(CPluginInstance& plugin, VstInt32 index, std::string& error);

// Into the current program. False with error when the file is for another plug-in, holds
// another number of parameters, a chunk for a plug-in without chunks, or the plug-in
// refuses it (effBeginLoadProgram).
bool loadProgramFile(CPluginInstance& plugin, const fx::CProgramFile& file, std::string& error);
// Into programs 0, 1, ...; then the file's current program (or the one chosen before) is
// chosen. `note` tells of programs the plug-in has no room for.
bool loadBankFile(CPluginInstance& plugin, const fx::CBankFile& file, std::string& note, std::string& error);

// The current program as a file, the bank as a file: chunks where the plug-in keeps them.
bool saveProgramFile(CPluginInstance& plugin, fx::CProgramFile& file, std::string& error);
bool saveBankFile(CPluginInstance& plugin, fx::CBankFile& file, std::string& error);
