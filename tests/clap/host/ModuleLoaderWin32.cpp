#include "ModuleLoader.h"

#include <windows.h>

#include <stdexcept>

namespace clap_test
{
void* openModule (const std::string& path)
{
    HMODULE module = LoadLibraryA (path.c_str());
    if (module == nullptr)
        throw std::runtime_error ("LoadLibrary failed for " + path + ": error " + std::to_string (GetLastError()));
    return module;
}

void* findSymbol (void* module, const char* name)
{
    return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (module), name));
}

void closeModule (void* module) { FreeLibrary (static_cast<HMODULE> (module)); }

std::string veltraneModulePath()
{
    // The module's place relative to the test program, so the build folder can move (or be
    // seen through another drive letter, as under Wine).
    char program[MAX_PATH] = {};
    GetModuleFileNameA (nullptr, program, MAX_PATH);
    std::string folder (program);
    folder.erase (folder.find_last_of ("\\/") + 1);
    return folder + VELTRANE_CLAP_PATH;
}
} // namespace clap_test
