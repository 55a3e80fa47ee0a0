#include "ModuleLoader.h"

#include <dlfcn.h>

#include <stdexcept>

namespace clap_test
{
void* openModule (const std::string& path)
{
    void* module = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        throw std::runtime_error ("dlopen failed: " + std::string (dlerror()));
    return module;
}

void* findSymbol (void* module, const char* name) { return dlsym (module, name); }

void closeModule (void* module) { dlclose (module); }

std::string veltraneModulePath() { return VELTRANE_CLAP_PATH; }
} // namespace clap_test
