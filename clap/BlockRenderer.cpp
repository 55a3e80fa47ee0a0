/*
 * Runs a JUCE AudioProcessor inside a CLAP process call. It copies the input into the host's
 * output buffers, then processes in place in segments split at each event's time, each segment at
 * most maxFrames long. Parameter, modulation and transport events are applied between segments.
 * prepare must come first; before it, or after release, process returns an error. Output channels
 * the host left out are rendered into spare memory. After rendering, edits go back to the host and
 * the return status is chosen from output silence and how long input and output have stayed quiet;
 * flush applies events without any audio.
 */
#include "clap/BlockRenderer.h"

#include <algorithm>
#include <cmath>

namespace veltrane::clap
{
using namespace clap_abi;

BlockRenderer::BlockRenderer (juce::AudioProcessor& p, ParameterBridge& params, HostPlayHead& head)
    : processor (p), parameters (params), playHead (head)
{
}

void BlockRenderer::prepare (uint32_t frames, int channelCount)
{
    // At least one frame, so render's loop always advances; the channel count is held between 1
    // and 2.
    maxFrames = std::max<uint32_t> (1, frames);
    numChannels = std::clamp (channelCount, 1, maxChannels);
    spare.setSize (numChannels, (int)maxFrames);
    midi.ensureSize (16);
    // The run of quiet frames starts again on every activation.
    quietFrames = 0.0;
}

void BlockRenderer::release()
{
    maxFrames = 0;
    spare.setSize (0, 0);
}

int32_t BlockRenderer::process (const clap_process& p) noexcept
{
    if (maxFrames == 0)
        return processError;
    const uint32_t frames = p.frames_count;

    clap_audio_buffer* output = p.audio_outputs_count > 0 ? p.audio_outputs : nullptr;
    const clap_audio_buffer* input = p.audio_inputs_count > 0 ? p.audio_inputs : nullptr;
    // An output with null 32-bit pointers counts as having no channels, so it is neither written
    // nor measured.
    const uint32_t outputChannels = output != nullptr && output->data32 != nullptr ? output->channel_count : 0;
    const uint32_t inputChannels = input != nullptr && input->data32 != nullptr ? input->channel_count : 0;

    // The processor works in place on the output, starting from a copy of the input.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A channel the host left out is rendered into spare memory and dropped.
        float* destination = (uint32_t)ch < outputChannels ? output->data32[ch] : nullptr;
        // render reads these pointers; null marks a channel that goes to spare memory.
        channels[(size_t)ch] = destination;
        if (destination == nullptr)
            continue;

        const float* source = (uint32_t)ch < inputChannels ? input->data32[ch] : nullptr;
        // A missing input channel becomes silence; when the host processes in place, source equals
        // destination and the copy is skipped.
        if (source == nullptr)
            std::fill_n (destination, frames, 0.0f);
        else if (source != destination)
            std::copy_n (source, frames, destination);
    }
    if (output != nullptr)
        output->constant_mask = 0;
    // Measured right after the copy, so this tests the input level.
    const bool inputIsQuiet = isBelow (quietLevel, output, outputChannels, frames);

    playHead.update (p.transport);

    uint32_t position = 0;
    const auto* events = p.in_events;
    const uint32_t eventCount =
        events != nullptr && events->size != nullptr && events->get != nullptr ? events->size (events) : 0;
    for (uint32_t i = 0; i < eventCount; ++i)
    {
        const auto* header = events->get (events, i);
        if (header == nullptr)
            continue;
        // A time past the block is clamped to its end, so the event is applied after all audio. An
        // out-of-order time earlier than position is applied at the current position, because
        // segments only move forward.
        const uint32_t time = std::min (header->time, frames);
        if (time > position)
        {
            render (position, time);
            position = time;
        }
        applyEvent (*header);
    }
    // Renders the rest; with no events this is the whole block in one call.
    render (position, frames);
    parameters.sendEditsToHost (p.out_events);

    const bool quiet = inputIsQuiet && isBelow (quietLevel, output, outputChannels, frames);
    // For example, at 48 kHz with a 2 s tail, the plug-in sleeps once more than 96000 quiet frames
    // have passed in a row; any block that is not quiet resets the count.
    quietFrames = quiet ? quietFrames + frames : 0.0;
    // With a zero tail length, the first quiet block of nonzero length already returns sleep.
    if (quietFrames > processor.getTailLengthSeconds() * processor.getSampleRate())
        return processSleep;
    // Any nonzero or NaN sample keeps processing going.
    if (!isBelow (0.0f, output, outputChannels, frames))
        return processContinue;
    // Silent now, but repeats may still be on their way: the host keeps us for the tail.
    return processTail;
}

bool BlockRenderer::isBelow (float level, const clap_audio_buffer* output, uint32_t channelCount,
                             uint32_t frames) noexcept
{
    // Only the first two channels are checked, the ones the processor writes.
    for (uint32_t ch = 0; ch < channelCount && ch < (uint32_t)maxChannels; ++ch)
        if (output->data32[ch] != nullptr)
            // Written so that a NaN counts as sound.
            if (std::any_of (output->data32[ch], output->data32[ch] + frames,
                             [level] (float s) { return !(std::abs (s) <= level); }))
                return false;
    return true;
}

void BlockRenderer::render (uint32_t start, uint32_t end) noexcept
{
    std::array<float*, maxChannels> segment{};
    while (start < end)
    {
        // With maxFrames 256, a range from 0 to 600 is split into 256, 256 and 88 frames.
        const uint32_t length = std::min (end - start, maxFrames);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto c = (size_t)ch;
            // The spare channel is zeroed for each segment, so the processor never reads leftover
            // output as input.
            segment[c] = channels[c] != nullptr ? channels[c] + start : spare.getWritePointer (ch);
            if (channels[c] == nullptr)
                std::fill_n (segment[c], length, 0.0f);
        }
        // The view points into host memory, so processing writes straight into the host's buffers.
        view.setDataToReferTo (segment.data(), numChannels, 0, (int)length);
        processor.processBlock (view, midi);
        start += length;
    }
}

void BlockRenderer::flush (const clap_input_events* in, const clap_output_events* out) noexcept
{
    // No audio is rendered here; events are applied in list order and their times are ignored.
    const uint32_t eventCount = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;
    for (uint32_t i = 0; i < eventCount; ++i)
        if (const auto* header = in->get (in, i))
            applyEvent (*header);
    parameters.sendEditsToHost (out);
}

void BlockRenderer::applyEvent (const clap_event_header& header) noexcept
{
    // Events from other spaces are ignored; the size checks keep a shorter event from being read
    // as a longer struct.
    if (header.space_id != coreEventSpace)
        return;
    if (header.type == eventParamValue && header.size >= sizeof (clap_event_param_value))
    {
        parameters.applyHostValue (reinterpret_cast<const clap_event_param_value&> (header));
        // takeArrivedHostValues reads this flag and clears it.
        hostValuesArrived = true;
    }
    else if (header.type == eventParamMod && header.size >= sizeof (clap_event_param_mod))
        parameters.applyHostModulation (reinterpret_cast<const clap_event_param_mod&> (header));
    else if (header.type == eventTransport && header.size >= sizeof (clap_event_transport))
        playHead.update (reinterpret_cast<const clap_event_transport*> (&header));
}
} // namespace veltrane::clap
