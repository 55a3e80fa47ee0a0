// Cost of the editor's painting while audio plays. Each iteration is one tick of the
// editor's 66 ms timer after a block whose peaks differ from the last tick's, so the meters
// move on every tick, followed by the window's repaint of whatever the tick invalidated,
// done by JUCE's X11 window as on a real display. Playing the block and handling the
// display's replies are not timed.
//   cpu_per_second_played  CPU time of the message thread per second of playback (15 ticks)
//   paints_per_tick        how often the editor was painted per tick (1: every tick repainted)
// "WholeEditor" repaints the whole window on each tick, for comparison.
// Needs an X display: bash tests/support/with-xvfb.sh <build>/bench/editor/veltrane_editor_bench

#include "editor/VeltraneAudioProcessorEditor.h"
#include "processor/VeltraneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <poll.h>

#include <cmath>
#include <memory>
#include <vector>

namespace veltrane::bench
{
namespace
{
constexpr double ticksPerSecond = 1000.0 / 66.0;

class PaintCountingEditor : public VeltraneAudioProcessorEditor
{
public:
    using VeltraneAudioProcessorEditor::VeltraneAudioProcessorEditor;
    long paints = 0;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        VeltraneAudioProcessorEditor::paint (g);
    }
};

// The plug-in with its editor in a window on the display; the editor's own timer is
// stopped, the benchmark ticks it.
class EditorOnScreen
{
public:
    EditorOnScreen()
    {
        processor.prepareToPlay (48000.0, 256);
        editor = std::make_unique<PaintCountingEditor> (processor);
        editor->stopTimer();
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        for (int i = 0; i < 50; ++i)
        {
            handleDisplayEvents (10);
            if (auto* peer = editor->getPeer())
                peer->performAnyPendingRepaintsNow();
        }
    }

    ~EditorOnScreen()
    {
        editor.reset();
        processor.releaseResources();
    }

    // One block of a sine whose level alternates between loud and soft from tick to tick.
    void playBlock()
    {
        const float level = (blocks++ % 2 == 0) ? 0.9f : 0.15f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, level * std::sin (0.05f * (float)i));
        processor.processBlock (block, midi);
    }

    // Runs the callbacks of JUCE's event loop for a while: X events, among them the
    // display's notes that a drawn image has been shown, without which no new paint starts.
    static void handleDisplayEvents (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            std::vector<pollfd> fds;
            for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                fds.push_back ({fd, POLLIN, 0});
            if (poll (fds.data(), fds.size(), 2) > 0)
                for (const auto& fd : fds)
                    if ((fd.revents & POLLIN) != 0)
                        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd.fd);
        }
    }

    juce::ScopedJuceInitialiser_GUI gui;
    VeltraneAudioProcessor processor;
    std::unique_ptr<PaintCountingEditor> editor;

private:
    juce::AudioBuffer<float> block{2, 256};
    juce::MidiBuffer midi;
    long blocks = 0;
};

void meterTicks (benchmark::State& state, EditorOnScreen& screen, bool wholeEditor)
{
    auto& editor = *screen.editor;
    auto* peer = editor.getPeer();
    if (peer == nullptr)
    {
        state.SkipWithError ("the editor has no window");
        return;
    }
    const long paintsBefore = editor.paints;
    for (auto _ : state)
    {
        state.PauseTiming();
        screen.playBlock();
        state.ResumeTiming();

        editor.timerCallback();
        if (wholeEditor)
            editor.repaint();
        // The window paints only once the display has shown its last picture.
        const long paintsSoFar = editor.paints;
        for (int attempt = 0; attempt < 100 && editor.paints == paintsSoFar; ++attempt)
        {
            peer->performAnyPendingRepaintsNow();
            state.PauseTiming();
            EditorOnScreen::handleDisplayEvents (2);
            state.ResumeTiming();
        }
    }
    const auto ticks = (double)state.iterations();
    // Seconds played per CPU second, inverted: CPU time per second played.
    state.counters["cpu_per_second_played"] =
        benchmark::Counter (ticks / ticksPerSecond, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["paints_per_tick"] = (double)(editor.paints - paintsBefore) / std::max (1.0, ticks);
}
} // namespace

int runCommandLine (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::fprintf (stderr, "needs an X display (run it through tests/support/with-xvfb.sh)\n");
        return 1;
    }
    {
        EditorOnScreen screen;
        benchmark::RegisterBenchmark ("MeterTicks/EditorRepaints",
                                      [&] (benchmark::State& state) { meterTicks (state, screen, false); })
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark ("MeterTicks/WholeEditor",
                                      [&] (benchmark::State& state) { meterTicks (state, screen, true); })
            ->Unit (benchmark::kMicrosecond);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::ClearRegisteredBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
} // namespace veltrane::bench

// A program's entry point is global.
int main (int argc, char** argv) { return veltrane::bench::runCommandLine (argc, argv); }
