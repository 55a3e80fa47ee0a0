/*
 * Tests how the CLAP transport reaches the processor's play head. Each test activates at 48 kHz
 * with 64-sample blocks. bpmAfter runs one stereo block with an optional transport and input
 * events, then reads the tempo the engine captured. transportAt builds a core transport event at
 * sample 0 whose flags decide which fields the plug-in reads. Any missing or invalid tempo falls
 * back to 120.
 */
#include "BridgeFixture.h"

#include <cmath>

namespace
{
using namespace clap_abi;

class ClapTransport : public clap_test::BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        ASSERT_TRUE (host.activate (48000.0, 64));
    }

    double bpmAfter (const clap_event_transport* transport, const clap_test::InputEvents* events = nullptr)
    {
        std::vector<std::vector<float>> audio (2, std::vector<float> (64, 0.0f));
        host.process (audio, events, nullptr, transport);
        return processor->captureEngineParameters().hostBpm;
    }

    static clap_event_transport transportAt (double tempo, uint32_t flags = transportHasTempo | transportIsPlaying)
    {
        clap_event_transport t{};
        // Header fields in order: event size, sample time 0, the core event space, the transport
        // type, and no flags.
        t.header = {sizeof (t), 0, coreEventSpace, eventTransport, 0};
        t.flags = flags;
        t.tempo = tempo;
        return t;
    }
};

TEST_F (ClapTransport, TheHostTempoBecomesThePlayHeadTempo)
{
    const struct
    {
        double tempo;
        uint32_t flags;
        double expected;
    } cases[] = {
        {90.0, transportHasTempo, 90.0},   {174.5, transportHasTempo | transportIsPlaying, 174.5},
        {90.0, transportIsPlaying, 120.0}, // no tempo in it
        {0.0, transportHasTempo, 120.0},   {std::nan (""), transportHasTempo, 120.0},
        {-60.0, transportHasTempo, 120.0},
    };
    for (const auto& c : cases)
    {
        const auto t = transportAt (c.tempo, c.flags);
        EXPECT_EQ (bpmAfter (&t), c.expected) << c.tempo;
    }
}

TEST_F (ClapTransport, NoTransportMeans120)
{
    const auto t = transportAt (90.0);
    ASSERT_EQ (bpmAfter (&t), 90.0);
    // A block with no transport drops back to 120, so the 90 from the previous block is not kept.
    EXPECT_EQ (bpmAfter (nullptr), 120.0);
}

TEST_F (ClapTransport, ATempoChangeInsideTheBlockIsFollowed)
{
    const auto t = transportAt (100.0);
    clap_test::InputEvents events;
    // A transport event at sample 32 of the 64-sample block replaces the block's starting tempo of
    // 100, so the captured tempo is 140.
    events.addTransport (32, 140.0);
    EXPECT_EQ (bpmAfter (&t, &events), 140.0);
}

TEST_F (ClapTransport, PositionAndPlayStateArePassedOn)
{
    auto t = transportAt (120.0, transportHasTempo | transportIsPlaying | transportHasBeatsTimeline |
                                     transportHasTimeSignature);
    // The song position is in CLAP's fixed-point beat units, so 6.5 beats is stored as 6.5 times
    // the fixed-point factor. The play head must turn it back into 6.5 quarter notes.
    t.song_pos_beats = (int64_t)(6.5 * fixedPointFactor);
    t.tsig_num = 7;
    t.tsig_denom = 8;
    bpmAfter (&t);
    const auto position = processor->getPlayHead()->getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_TRUE (position->getIsPlaying());
    EXPECT_EQ (*position->getPpqPosition(), 6.5);
    EXPECT_EQ (position->getTimeSignature()->numerator, 7);
    EXPECT_EQ (position->getTimeSignature()->denominator, 8);
}
} // namespace
