#pragma once

#include <string>

// Loading a shared library, one file per platform: dlopen on Linux (ModuleLoaderPosix.cpp),
// LoadLibrary on Windows (ModuleLoaderWin32.cpp).
namespace clap_test
{
// Throws std::runtime_error with the system's reason when the library cannot be loaded.
void* openModule (const std::string& path);
void* findSymbol (void* module, const char* name);
void closeModule (void* module);

// Where the build put the module under test.
std::string veltraneModulePath();
} // namespace clap_test
