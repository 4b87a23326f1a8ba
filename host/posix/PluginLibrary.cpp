/*
 * Loads a plug-in as a shared library through dlopen and hands it back as an object that owns the
 * handle, so symbols found through it must not be used after it is destroyed.
 */
#include "host/PluginLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

class CPosixLibrary : public CPluginLibrary {
public:
    explicit CPosixLibrary(void* handle) : handle(handle) { }
    ~CPosixLibrary() override { dlclose(handle); }
    void* findSymbol(const char* name) override { return dlsym(handle, name); }

private:
    void* handle;
};

}  // namespace

std::unique_ptr<CPluginLibrary> CPluginLibrary::open(const std::string& path, std::string& error)
{
    struct stat status { };
    if (stat(path.c_str(), &status) != 0) {
        error = "no such file: " + path;
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        error = "not a regular file: " + path;
        return nullptr;
    }
    // A path without a slash would be searched on the library path instead.
    std::string loadPath = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes unresolved functions fail here rather than at their first call.
    void* handle = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Read once and kept, since dlerror clears its message when called.
        const char* reason = dlerror();
        error = "not a loadable plug-in library: " + path + (reason ? std::string(" (") + reason + ")" : "");
        return nullptr;
    }
    return std::make_unique<CPosixLibrary>(handle);
}
