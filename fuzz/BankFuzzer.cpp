// Feeds arbitrary bytes to the bank-file reader (the user bank and expansion files) and
// applies the presets it accepts.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzSupport.h"
#include "presets/BankDocument.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    veltrane::BankContent bank;
    if (!veltrane::readBankTree (veltrane::fuzzing::loadTreeFromBytes (data, size), bank))
        return 0;
    // A few are enough: applying is the same for every preset, and time is better spent reading.
    for (size_t i = 0; i < std::min<size_t> (bank.presets.size(), 4); ++i)
    {
        VELTRANE_FUZZ_CHECK (bank.presets[i].params.delayType == bank.presets[i].delayType);
        veltrane::fuzzing::applyAndCheck (bank.presets[i].params);
    }
    return 0;
}
