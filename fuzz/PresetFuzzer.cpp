// Feeds arbitrary bytes to the preset-file reader, as when the user loads a preset file
// from anywhere, and applies what it accepts.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzSupport.h"
#include "presets/PresetDocument.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    veltrane::PresetRecord record;
    if (!veltrane::readPresetTree (veltrane::fuzzing::loadTreeFromBytes (data, size), record))
        return 0;
    VELTRANE_FUZZ_CHECK (record.params.delayType == record.delayType);
    veltrane::fuzzing::applyAndCheck (record.params);
    return 0;
}
