#include "OfflineRender.h"

namespace veltrane::render
{
juce::Optional<juce::AudioPlayHead::PositionInfo> FixedTempoPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm);
    return info;
}

namespace
{
// What the engine holds is asked about with this much room below the floor: the blocks in the
// loop (blooms, drive) can raise what comes out of the lines on its way to the output.
constexpr double heldSoundMargin = 1.0 / 32.0; // 30 dB

bool blockIsQuiet (const juce::AudioBuffer<float>& block, int numSamples, float floor)
{
    for (int c = 0; c < block.getNumChannels(); ++c)
        if (block.getMagnitude (c, 0, numSamples) >= floor)
            return false;
    return true;
}
} // namespace

OfflineRender renderOffline (VeltraneAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                             double sampleRate, int blockSize, const TailRule& tail,
                             const std::function<void (double)>& progress)
{
    const int channels = input.getNumChannels();
    const auto layoutSet = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (layoutSet);
    layout.outputBuses.add (layoutSet);
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const int inputLength = input.getNumSamples();
    const double tailSeconds = tail.fixedSeconds.value_or (tail.maximumSeconds);
    const int tailLength = (int)std::ceil (tailSeconds * sampleRate);
    OfflineRender render;
    auto& output = render.audio;
    output.setSize (channels, inputLength + tailLength);
    output.clear();

    // The engine's lines are scanned at most this often while the output is quiet.
    const int framesBetweenScans = std::max (1, (int)(sampleRate / 50.0));
    const double heldLevel = tail.silenceFloor * heldSoundMargin;
    int lastScan = 0;

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    while (position < output.getNumSamples())
    {
        const int length = std::min (blockSize, output.getNumSamples() - position);
        block.setSize (channels, length, false, false, true);
        for (int c = 0; c < channels; ++c)
        {
            const int fromInput = juce::jlimit (0, length, inputLength - position);
            if (fromInput > 0)
                block.copyFrom (c, 0, input, c, position, fromInput);
            if (fromInput < length)
                block.clear (c, fromInput, length - fromInput);
        }
        processor.processBlock (block, midi);
        for (int c = 0; c < channels; ++c)
            output.copyFrom (c, position, block, c, 0, length);
        position += length;

        // Only the tail decides when to stop; the input itself is always rendered.
        if (!tail.fixedSeconds && position >= inputLength && position - lastScan >= framesBetweenScans &&
            blockIsQuiet (block, length, tail.silenceFloor))
        {
            lastScan = position;
            if (!processor.engineHoldsSoundAbove (heldLevel))
                break;
        }
        if (progress)
            progress ((double)position / (double)output.getNumSamples());
    }
    // At the cap, what the engine still holds is played on, unwritten, to see whether any of it
    // would have been heard: only then was the tail cut.
    if (!tail.fixedSeconds && position == output.getNumSamples())
    {
        block.setSize (channels, blockSize, false, false, true);
        block.clear();
        for (int beyond = 0; beyond < tailLength && !render.tailCut; beyond += blockSize)
        {
            if (beyond % (8 * blockSize) == 0 && !processor.engineHoldsSoundAbove (heldLevel))
                break;
            processor.processBlock (block, midi);
            render.tailCut = !blockIsQuiet (block, block.getNumSamples(), tail.silenceFloor);
            block.clear();
        }
    }
    processor.releaseResources();

    output.setSize (channels, position, true, false, false);
    if (progress)
        progress (1.0);
    return render;
}

float peakOfLastSecond (const juce::AudioBuffer<float>& output, double sampleRate)
{
    const int length = std::min (output.getNumSamples(), (int)std::ceil (sampleRate));
    float peak = 0.0f;
    for (int c = 0; c < output.getNumChannels(); ++c)
        peak = std::max (peak, output.getMagnitude (c, output.getNumSamples() - length, length));
    return peak;
}
} // namespace veltrane::render
