#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::soak
{
struct SoakOptions
{
    double seconds = 60.0;
    uint32_t seed = 1;
    bool editor = true; // open and close the editor; needs an X display
};

// --seconds N, --seed N, --no-editor. Returns nothing and fills error for anything else.
std::optional<SoakOptions> parseSoakOptions (int argc, const char* const* argv, std::string& error);
} // namespace veltrane::soak
