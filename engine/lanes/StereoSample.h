#pragma once

namespace veltrane::engine
{
// One stereo frame as the engine's blocks pass it between them.
struct StereoSample
{
    double left = 0.0;
    double right = 0.0;
};
} // namespace veltrane::engine
