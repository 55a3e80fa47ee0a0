#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace veltrane::clap
{
// Copies text into a host's fixed buffer as terminated UTF-8, cutting only between
// characters when it does not fit.
inline void copyText (const juce::String& text, char* destination, size_t capacity) noexcept
{
    if (destination == nullptr || capacity == 0)
        return;
    const char* source = text.toRawUTF8();
    size_t length = std::min (std::strlen (source), capacity - 1);
    while (length > 0 && (static_cast<unsigned char> (source[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy (destination, source, length);
    destination[length] = 0;
}
} // namespace veltrane::clap
