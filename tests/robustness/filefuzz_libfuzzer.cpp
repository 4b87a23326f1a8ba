// libFuzzer target (clang, MK_LIBFUZZER): every input goes to the bank loader and then to the
// preset loader; a broken rule aborts, so libFuzzer keeps the input as a crash file.
#include "tests/robustness/PresetFileFuzzer.h"
#include "tests/robustness/ScratchConfig.h"

#include <cstdio>
#include <cstdlib>

static CScratchConfig scratchConfig;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CPresetFileFuzzer fuzzer;
    static FileFuzzFigures figures;
    std::vector<uint8_t> bytes(data, data + size);
    for (FileLoader loader : {FileLoader::bank, FileLoader::preset}) {
        std::string fault;
        if (!fuzzer.loadAndCheck(bytes, loader, figures, fault)) {
            fprintf(stderr, "%s loader: %s\n", loader == FileLoader::bank ? "bank" : "preset", fault.c_str());
            abort();
        }
    }
    return 0;
}
