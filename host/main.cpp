// mkhost: a command-line VST 2.4 host.
#include "host/Commands.h"
#include "host/HostOptions.h"
#include "mk/Version.h"

#include <cstdio>
#include <cstring>

namespace {

// Drives both the dispatch in main and the overview, which lists commands in this order.
const CCommand* const kCommands[] = {&kInfoCommand, &kRenderCommand, &kGenerateCommand, &kBenchCommand, &kEditCommand};

void printOverview(FILE* out)
{
    std::fprintf(out, "usage: mkhost COMMAND [ARGS...]   (mkhost COMMAND --help for details)\n"
                      "       mkhost --version\n\ncommands:\n");
    for (const CCommand* command : kCommands)
        std::fprintf(out, "  %-10s %s\n", command->name, command->synopsis);
}

}  // namespace

// Returns the exit status for a failed command, so a caller can report and return in one
// statement. Usage errors in main give 2 instead.
int commandFailed(const char* command, const std::string& message)
{
    std::fprintf(stderr, "mkhost %s: %s\n", command, message.c_str());
    return 1;
}

// Matches at any position, even where the text was meant as another option's value.
bool wantsHelp(const std::vector<std::string>& args)
{
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

int main(int argc, char** argv)
{
    // Asked-for help goes to stdout with status 0; a missing command is an error, so the same text
    // goes to stderr with status 2.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        printOverview(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("mkhost %s (%s)\n", MK_VERSION_TEXT, MK_PRODUCT_NAME);
        return 0;
    }
    // Leaves out the program and command names.
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const CCommand* command : kCommands) {
        if (std::strcmp(argv[1], command->name) != 0)
            continue;
        if (wantsHelp(args)) {
            std::printf("%s", command->help);
            if (command->takesHostOptions)
                std::printf("\nhost options:\n%s", kHostOptionsHelp);
            return 0;
        }
        // The command's result becomes the process exit status.
        return command->run(args);
    }
    std::fprintf(stderr, "mkhost: unknown command '%s'\n", argv[1]);
    printOverview(stderr);
    return 2;
}
