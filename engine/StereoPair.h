#pragma once

// One stereo sample as it travels between the engine's blocks.
struct StereoPair
{
    double left = 0.0;
    double right = 0.0;
};
