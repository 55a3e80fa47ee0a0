#pragma once

// One sample of a block the way the loop runs it when its controls move: the controls are handed
// over first, then the sample is processed. Tests that change the voicing or the amounts from
// sample to sample use these, so no block is run with controls it was not given.

#include "engine/blocks/EpicNetwork.h"
#include "engine/controls/Voicing.h"
#include "engine/lanes/StereoLanes.h"
#include "engine/lanes/StereoSample.h"

namespace veltrane::testing
{
// For the blocks that take their controls from the voicing (bloom network, density taps).
template <typename Block>
engine::StereoSample processBoth (Block& block, double left, double right, const engine::Voicing& voicing)
{
    block.setControls (voicing);
    return block.process (engine::StereoLanes (left, right), voicing).sample();
}

inline engine::StereoLanes processEpic (engine::EpicNetwork& network, engine::StereoLanes input, double amount,
                                        double tail, double type)
{
    network.setControls (amount, tail, type);
    return network.process (input);
}
} // namespace veltrane::testing
