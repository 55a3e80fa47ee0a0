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
// Counts the samples at the end of the output during which every channel stayed below the floor.
void extendQuietRun (const juce::AudioBuffer<float>& block, int numSamples, float floor, int& quietRun)
{
    for (int i = 0; i < numSamples; ++i)
    {
        bool quiet = true;
        for (int c = 0; c < block.getNumChannels(); ++c)
            quiet = quiet && std::abs (block.getSample (c, i)) < floor;
        quietRun = quiet ? quietRun + 1 : 0;
    }
}
} // namespace

juce::AudioBuffer<float> renderOffline (VeltraneAudioProcessor& processor, const juce::AudioBuffer<float>& input,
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
    const int oneSecond = (int)std::ceil (sampleRate);
    juce::AudioBuffer<float> output (channels, inputLength + tailLength);
    output.clear();

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    int quietRun = 0;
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

        if (position > inputLength)
        {
            extendQuietRun (block, length, tail.silenceFloor, quietRun);
            // Only the tail decides when to stop; the input itself is always rendered.
            quietRun = std::min (quietRun, position - inputLength);
            if (!tail.fixedSeconds && quietRun >= oneSecond)
                break;
        }
        if (progress)
            progress ((double)position / (double)output.getNumSamples());
    }
    processor.releaseResources();

    output.setSize (channels, position, true, false, false);
    if (progress)
        progress (1.0);
    return output;
}

std::optional<float> levelWhereTheTailWasCut (const juce::AudioBuffer<float>& output, int inputLength,
                                              double sampleRate, const TailRule& tail)
{
    const int longest = inputLength + (int)std::ceil (tail.maximumSeconds * sampleRate);
    if (tail.fixedSeconds || output.getNumSamples() < longest)
        return std::nullopt;
    const auto peakOfLast = [&] (double seconds)
    {
        const int length = std::min (output.getNumSamples() - inputLength, (int)std::ceil (seconds * sampleRate));
        float peak = 0.0f;
        for (int c = 0; c < output.getNumChannels(); ++c)
            peak = std::max (peak, output.getMagnitude (c, output.getNumSamples() - length, length));
        return peak;
    };
    if (peakOfLast (1.0) < tail.silenceFloor)
        return std::nullopt;
    return peakOfLast (0.01);
}
} // namespace veltrane::render
