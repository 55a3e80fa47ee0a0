/*
 * Exercises the plug-in's CLAP state extension: round trips, automation captured while active,
 * refusal of foreign or broken data, stream failures, staying quiet toward the host after a load,
 * and the context-taking variant. WriteStream and ReadStream each own a C stream struct whose ctx
 * points back at themselves. The fixture's save and load helpers build one stream per call and
 * hand its struct to the plug-in. setFromHost applies a value through the params flush, with no
 * activation needed.
 */
#include "clap/abi/StateContext.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using namespace clap_abi;
using Bytes = std::vector<uint8_t>;

// Host streams that move at most `step` bytes per call, as slow or buffered hosts do.
struct WriteStream
{
    // Each call accepts at most `step` bytes and reports the shorter count, so the plug-in has to
    // keep calling until its whole buffer is written.
    explicit WriteStream (size_t s) : step (s)
    {
        // ctx holds this object's address, so a WriteStream must not be copied or moved once
        // built; a copy's stream would still write into the original.
        stream.ctx = this;
        // A lambda without captures converts to the plain function pointer the C struct needs, and
        // it reaches its state through ctx.
        stream.write = [] (const clap_ostream* o, const void* buffer, uint64_t size) -> int64_t
        {
            auto& self = *static_cast<WriteStream*> (o->ctx);
            // With step 3 and a 10-byte request, 3 bytes are appended and 3 is returned.
            const auto n = std::min<uint64_t> (size, self.step);
            const auto* bytes = static_cast<const uint8_t*> (buffer);
            self.data.insert (self.data.end(), bytes, bytes + n);
            return (int64_t)n;
        };
    }
    size_t step;
    Bytes data;
    clap_ostream stream{};
};

struct ReadStream
{
    ReadStream (Bytes d, size_t s) : data (std::move (d)), step (s)
    {
        stream.ctx = this;
        stream.read = [] (const clap_istream* i, void* buffer, uint64_t size) -> int64_t
        {
            auto& self = *static_cast<ReadStream*> (i->ctx);
            // The third bound makes a read at the end return 0, which marks end of stream. With 10
            // bytes, position 8, step 3 and a 100-byte request, 2 bytes are returned.
            const auto n = std::min<uint64_t> ({size, self.step, self.data.size() - self.position});
            if (n > 0) // an empty vector's data () may be null, which memcpy must not get
                std::memcpy (buffer, self.data.data() + self.position, n);
            self.position += n;
            return (int64_t)n;
        };
    }
    Bytes data;
    size_t step;
    size_t position = 0;
    clap_istream stream{};
};

class ClapState : public ::testing::Test
{
protected:
    clap_test::TestHost host{clap_test::veltraneLibrary().factory()};
    // Set in SetUp and used directly by StreamErrorsFailTheCall.
    const clap_plugin_state* state = nullptr;

    void SetUp() override
    {
        ASSERT_NE (host.create(), nullptr);
        state = host.extension<clap_plugin_state> (extState);
        ASSERT_NE (state, nullptr);
    }

    // The default step of 1 MiB lets any state smaller than that go through in a single write
    // call.
    Bytes save (clap_test::TestHost& h, size_t step = 1u << 20)
    {
        WriteStream out (step);
        // EXPECT rather than ASSERT, because this helper returns a value; after a failed save it
        // still returns whatever bytes were written.
        EXPECT_TRUE (h.extension<clap_plugin_state> (extState)->save (h.plugin(), &out.stream));
        return out.data;
    }

    bool load (clap_test::TestHost& h, const Bytes& bytes, size_t step = 1u << 20)
    {
        ReadStream in (bytes, step);
        return h.extension<clap_plugin_state> (extState)->load (h.plugin(), &in.stream);
    }

    void setFromHost (clap_test::TestHost& h, const char* name, double value)
    {
        clap_test::InputEvents in;
        in.addParamValue (0, h.paramId (name), value);
        // Passing a null output list means only the incoming value is applied.
        h.params().flush (h.plugin(), in.list(), nullptr);
    }
};

TEST_F (ClapState, RoundTripsThroughStreamsOfAnyStride)
{
    setFromHost (host, "Mix", 0.8);
    setFromHost (host, "Delay Type", 3);
    setFromHost (host, "Output", -7.5);
    const auto reference = save (host);
    ASSERT_GT (reference.size(), 8u);

    // Strides of 1 to 7 bytes cut the stream at every offset within small fields.
    for (size_t step = 1; step <= 7; ++step)
    {
        SCOPED_TRACE ("bytes per call: " + std::to_string (step));
        // The saved bytes must not depend on how many bytes each write call accepts.
        EXPECT_EQ (save (host, step), reference);

        clap_test::TestHost other (clap_test::veltraneLibrary().factory());
        ASSERT_NE (other.create(), nullptr);
        ASSERT_TRUE (load (other, reference, step));
        EXPECT_NEAR (other.paramValue ("Mix"), 0.8, 1e-6);
        EXPECT_EQ (other.paramValue ("Delay Type"), 3.0);
        EXPECT_NEAR (other.paramValue ("Output"), -7.5, 1e-6);
        // rescanValuesCalls counts the value rescans the plug-in asks of the host.
        EXPECT_EQ (other.rescanValuesCalls, 0) << "the host asked for the load and reads the values itself";
        EXPECT_EQ (save (other, step), reference) << "a re-save is byte-identical";
    }
}

TEST_F (ClapState, HostAutomationWhileActiveIsInTheSavedState)
{
    ASSERT_TRUE (host.activate (48000.0, 256));
    clap_test::InputEvents in;
    // The change arrives at frame 17 inside the 256-frame block, so it has to be taken from
    // mid-block processing.
    in.addParamValue (17, host.paramId ("Duck"), 0.35);
    std::vector<std::vector<float>> audio (2, std::vector<float> (256, 0.0f));
    host.process (audio, &in);
    const auto saved = save (host);

    clap_test::TestHost other (clap_test::veltraneLibrary().factory());
    ASSERT_NE (other.create(), nullptr);
    ASSERT_TRUE (load (other, saved));
    EXPECT_NEAR (other.paramValue ("Duck"), 0.35, 1e-6);
}

TEST_F (ClapState, RefusesWhatIsNotItsStateAndKeepsTheCurrentOne)
{
    setFromHost (host, "Mix", 0.66);
    const auto before = save (host);

    std::mt19937 random (3);
    Bytes randomBytes (4000);
    for (auto& b : randomBytes)
        b = (uint8_t)random();
    Bytes wrongRoot = before;
    const char* tag = "VeltraneParameters";
    // Finds the root tag in the saved bytes. The replacement has the same length, 18 bytes, so
    // only the document name differs.
    const auto at = std::search (wrongRoot.begin(), wrongRoot.end(), tag, tag + std::strlen (tag));
    ASSERT_NE (at, wrongRoot.end());
    std::memcpy (&*at, "VeltranePresetXXXX", std::strlen (tag));
    // Keeps only the first 8 bytes of a valid state.
    Bytes truncatedHeader (before.begin(), before.begin() + 8);

    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"random", randomBytes},
        {"another document", wrongRoot},
        {"only the header", truncatedHeader},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every bad case is read 3 bytes at a time, and after each one Mix must still hold its
        // earlier value.
        EXPECT_FALSE (load (host, c.bytes, 3));
        EXPECT_NEAR (host.paramValue ("Mix"), 0.66, 1e-6);
    }
    // After four refused loads, no rescan was requested and a new save is byte-identical to the
    // one made before.
    EXPECT_EQ (host.rescanValuesCalls, 0);
    EXPECT_EQ (save (host), before);
}

TEST_F (ClapState, StreamErrorsFailTheCall)
{
    // A stream that returns -1 reports an error; both save and load must turn it into a false
    // result.
    clap_ostream failingOut{nullptr, [] (const clap_ostream*, const void*, uint64_t) -> int64_t { return -1; }};
    EXPECT_FALSE (state->save (host.plugin(), &failingOut));
    clap_istream failingIn{nullptr, [] (const clap_istream*, void*, uint64_t) -> int64_t { return -1; }};
    EXPECT_FALSE (state->load (host.plugin(), &failingIn));
    EXPECT_FALSE (state->save (host.plugin(), nullptr));
    EXPECT_FALSE (state->load (host.plugin(), nullptr));
}

// Hosts count value events, gestures and value rescans after a load as the user's edits, and a
// session that carries the state would open as changed. The host still reads the loaded values.
TEST_F (ClapState, LoadingIsNotReportedBackAsUserEdits)
{
    clap_test::TestHost source (clap_test::veltraneLibrary().factory());
    ASSERT_NE (source.create(), nullptr);
    const struct
    {
        const char* name;
        double value;
    } loaded[] = {{"Width", 0.3},  {"Delay Time", 250.0}, {"Delay Type", 2.0}, {"Tempo Sync", 0.0},
                  {"Repeat", 5.0}, {"EQ Mid Gain", -4.5}, {"Mix", 0.4}}; // Mix as it already is
    for (const auto& p : loaded)
        setFromHost (source, p.name, p.value);
    const auto saved = save (source);

    // Runs once on an inactive instance and once on an active one, where the load happens while
    // processing is possible.
    for (const bool active : {false, true})
    {
        SCOPED_TRACE (active ? "while processing" : "before activation");
        clap_test::TestHost target (clap_test::veltraneLibrary().factory());
        ASSERT_NE (target.create(), nullptr);
        if (active)
        {
            ASSERT_TRUE (target.activate (48000.0, 128));
        }
        ASSERT_TRUE (load (target, saved));

        clap_test::OutputEvents out;
        // Three turns of main loop plus process or flush give any deferred notification a chance
        // to appear in `out`.
        for (int turn = 0; turn < 3; ++turn)
        {
            target.runMainLoop();
            if (active)
            {
                std::vector<std::vector<float>> audio (2, std::vector<float> (128, 0.0f));
                target.process (audio, nullptr, &out);
            }
            else
                target.params().flush (target.plugin(), nullptr, out.list());
        }
        EXPECT_TRUE (out.events.empty()) << out.events.size() << " events, the first of type "
                                         << (out.events.empty() ? 0 : out.events.front().type);
        EXPECT_EQ (target.requestFlushCalls, 0);
        EXPECT_EQ (target.rescanValuesCalls, 0);
        for (const auto& p : loaded)
            EXPECT_EQ (target.paramValue (p.name), (double)(float)p.value) << p.name;
    }
}

// Presets, duplicates and projects share one state: the context changes nothing, and a state
// saved for any of them loads in any other.
TEST_F (ClapState, GivesTheSameStateInEveryContext)
{
    const auto* withContext = host.extension<clap_plugin_state_context> (extStateContext);
    ASSERT_NE (withContext, nullptr);
    setFromHost (host, "Bloom", 0.45);
    const auto plain = save (host);

    // Each of the three known contexts must give the same bytes as the plain save; writes of 5
    // bytes and reads of 7 keep the streams partial.
    for (uint32_t context : {stateContextForDuplicate, stateContextForPreset, stateContextForProject})
    {
        SCOPED_TRACE ("context " + std::to_string (context));
        WriteStream out (5);
        ASSERT_TRUE (withContext->save (host.plugin(), &out.stream, context));
        EXPECT_EQ (out.data, plain);

        clap_test::TestHost other (clap_test::veltraneLibrary().factory());
        ASSERT_NE (other.create(), nullptr);
        ReadStream in (out.data, 7);
        ASSERT_TRUE (
            other.extension<clap_plugin_state_context> (extStateContext)->load (other.plugin(), &in.stream, context));
        EXPECT_NEAR (other.paramValue ("Bloom"), 0.45, 1e-6);
    }

    WriteStream out (64);
    // A context of 0 is refused on save.
    EXPECT_FALSE (withContext->save (host.plugin(), &out.stream, 0)) << "an unknown context is refused";
    ReadStream in (plain, 64);
    // Loading valid bytes with context 4 is expected to fail.
    EXPECT_FALSE (withContext->load (host.plugin(), &in.stream, 4));
    EXPECT_FALSE (withContext->save (host.plugin(), nullptr, stateContextForPreset));
    // 100 bytes all equal to 7 make a state that cannot be parsed.
    ReadStream garbage (Bytes (100, 7), 64);
    EXPECT_FALSE (withContext->load (host.plugin(), &garbage.stream, stateContextForPreset));
    // None of the refused calls changed Bloom.
    EXPECT_NEAR (host.paramValue ("Bloom"), 0.45, 1e-6);
}
} // namespace
