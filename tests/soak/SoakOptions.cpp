/*
 * Reads the soak run's command line into SoakOptions, starting from the struct's defaults and
 * giving up at the first argument it cannot use.
 */
#include "SoakOptions.h"

#include <cstdlib>

namespace veltrane::soak
{
std::optional<SoakOptions> parseSoakOptions (int argc, const char* const* argv, std::string& error)
{
    SoakOptions options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // A value-taking flag given last has no value, falls through, and is reported as an
        // unknown argument.
        const bool hasValue = i + 1 < argc;
        char* end = nullptr;
        if (arg == "--seconds" && hasValue)
        {
            options.seconds = std::strtod (argv[++i], &end);
            // The whole string must parse, and the negated comparison also rejects NaN.
            if (*end != '\0' || !(options.seconds > 0.0))
                return error = "--seconds wants a positive number", std::nullopt;
        }
        else if (arg == "--seed" && hasValue)
        {
            options.seed = (uint32_t)std::strtoul (argv[++i], &end, 10);
            if (*end != '\0')
                return error = "--seed wants a whole number", std::nullopt;
        }
        else if (arg == "--no-editor")
            options.editor = false;
        else
            return error = "unknown argument " + arg, std::nullopt;
    }
    return options;
}
} // namespace veltrane::soak
