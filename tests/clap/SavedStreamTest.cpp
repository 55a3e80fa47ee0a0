// A CLAP state stream saved by version 0.9.0 loads through the built plug-in to the values
// and the sound that version read back from it (see tests/processor/SavedFilesTest.cpp).

#include "host/PluginLibrary.h"
#include "host/TestHost.h"
#include "support/SavedFileCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace veltrane::saved_files;

TEST (ClapSavedStream, LoadsToTheValuesAndSoundOfTheVersionThatWroteIt)
{
    std::ifstream file (savedPath ("state.clap"), std::ios::binary);
    // Reads the whole file as raw bytes. A missing file gives an empty vector, which the size
    // check below rejects.
    std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    ASSERT_GT (bytes.size(), 8u);

    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    ASSERT_NE (host.create(), nullptr);
    ASSERT_TRUE (host.loadState (bytes));

    const auto expected = readParameterFile (savedPath ("state.clap.params"));
    ASSERT_EQ (expected.size(), 36u);
    for (const auto& [id, parameter] : expected)
        EXPECT_EQ ((float)host.paramValue (parameter.name), parameter.value) << id;

    ASSERT_TRUE (host.activate (renderRate, renderBlock));
    const auto input = renderInput();
    std::vector<float> rendered (input.size());
    // The input and the rendered output are channel-planar: channel ch starts at offset ch *
    // renderFrames. Each block is copied out, processed and copied back to the same offset.
    for (int start = 0; start < renderFrames; start += renderBlock)
    {
        std::vector<std::vector<float>> block (2);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* from = input.data() + ch * renderFrames + start;
            block[(size_t)ch].assign (from, from + renderBlock);
        }
        host.process (block);
        for (int ch = 0; ch < 2; ++ch)
            std::copy (block[(size_t)ch].begin(), block[(size_t)ch].end(),
                       rendered.begin() + ch * renderFrames + start);
    }
    // Expects no sample to count as moved against the render saved beside the state.
    EXPECT_EQ (movedSamples (rendered, readRender (savedPath ("state.clap.f32"))), 0u);
}
