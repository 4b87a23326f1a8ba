// The host's subcommands. Each lives in its own Command*.cpp and is listed once in
// main.cpp's table.
#pragma once

#include <string>
#include <vector>

struct CCommand {
    const char* name;
    const char* synopsis;  // one line for the overview
    const char* help;  // full text for "mkhost NAME --help"
    bool takesHostOptions;  // help ends with the shared host options
    // args excludes the program and command names; returns the exit status.
    int (*run)(const std::vector<std::string>& args);
};

extern const CCommand kInfoCommand;
extern const CCommand kRenderCommand;
extern const CCommand kGenerateCommand;
extern const CCommand kBenchCommand;
extern const CCommand kEditCommand;

// Prints "mkhost NAME: message" on stderr and returns the failure status.
int commandFailed(const char* command, const std::string& message);
// True when args asks for help.
bool wantsHelp(const std::vector<std::string>& args);
