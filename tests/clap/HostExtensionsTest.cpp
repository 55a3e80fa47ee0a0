// The smaller extensions hosts use: render modes and the hardware controller's pages.
#include "AudioHelpers.h"
#include "clap/abi/RemoteControls.h"
#include "clap/abi/Render.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
using namespace clap_abi;

// Collects every parameter id through count and get_info, so page slots can be checked against
// real parameters.
std::set<clap_id> allParameterIds (const clap_test::TestHost& host)
{
    std::set<clap_id> ids;
    const auto& params = host.params();
    for (uint32_t i = 0; i < params.count (host.plugin()); ++i)
    {
        clap_param_info info{};
        EXPECT_TRUE (params.get_info (host.plugin(), i, &info));
        ids.insert (info.id);
    }
    return ids;
}

// A host renders a bounce offline: the samples must be those of playing it live.
TEST (ClapRender, OfflineRendersTheSameSamplesAsRealtime)
{
    // Builds a fresh host per mode, setting the mode before activate. The first block sets Delay
    // Type 2 and Bloom 0.7. Four blocks of seeded noise are followed by 36 silent blocks, so 20480
    // frames including the echo tail are compared.
    const auto renderIn = [] (clap_plugin_render_mode mode)
    {
        clap_test::TestHost host (clap_test::veltraneLibrary().factory());
        EXPECT_NE (host.create(), nullptr);
        const auto* render = host.extension<clap_plugin_render> (extRender);
        EXPECT_NE (render, nullptr);
        EXPECT_FALSE (render->has_hard_realtime_requirement (host.plugin()));
        EXPECT_TRUE (render->set (host.plugin(), mode));
        EXPECT_TRUE (host.activate (48000.0, 512));
        clap_test::InputEvents in;
        in.addParamValue (0, host.paramId ("Delay Type"), 2);
        in.addParamValue (0, host.paramId ("Bloom"), 0.7);
        auto audio = clap_test::noise (2, 512, 11);
        clap_test::Audio rendered;
        for (int block = 0; block < 40; ++block)
        {
            auto part = block < 4 ? audio : clap_test::Audio (2, std::vector<float> (512, 0.0f));
            host.process (part, block == 0 ? &in : nullptr);
            clap_test::append (rendered, part);
        }
        return rendered;
    };
    // The two renders are compared whole with EXPECT_EQ, so every float must match bit for bit.
    const auto live = renderIn (renderRealtime);
    const auto offline = renderIn (renderOffline);
    ASSERT_EQ (live.size(), 2u);
    EXPECT_EQ (live, offline);

    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    ASSERT_NE (host.create(), nullptr);
    const auto* render = host.extension<clap_plugin_render> (extRender);
    // Only modes 0 and 1 are accepted, so 2 and -1 are both refused.
    EXPECT_FALSE (render->set (host.plugin(), 2)) << "only the two modes exist";
    EXPECT_FALSE (render->set (host.plugin(), -1));
}

TEST (ClapRemoteControls, PagesOfEightValidParametersWithoutRepeats)
{
    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    ASSERT_NE (host.create(), nullptr);
    const auto* controls = host.extension<clap_plugin_remote_controls> (extRemoteControls);
    ASSERT_NE (controls, nullptr);
    // The compat id must give the very same table.
    EXPECT_EQ (host.extension<clap_plugin_remote_controls> (extRemoteControlsCompat), controls);

    const auto parameters = allParameterIds (host);
    const uint32_t count = controls->count (host.plugin());
    ASSERT_EQ (count, 4u);
    std::set<clap_id> pageIds;
    std::set<std::string> pageNames;
    for (uint32_t index = 0; index < count; ++index)
    {
        clap_remote_controls_page page{};
        // Fills the page with a non-zero byte, so any field that get leaves unwritten does not
        // pass by chance as zero.
        std::memset (&page, 0x5A, sizeof (page)); // whatever the host's memory held
        ASSERT_TRUE (controls->get (host.plugin(), index, &page));
        SCOPED_TRACE (page.page_name);
        // Page ids and page names must be unique across all pages. Every section name must be
        // non-empty, and no page may be marked as a preset page.
        EXPECT_TRUE (pageIds.insert (page.page_id).second) << "page ids are unique";
        EXPECT_TRUE (pageNames.insert (page.page_name).second);
        EXPECT_GT (std::strlen (page.section_name), 0u);
        EXPECT_FALSE (page.is_for_preset);

        std::set<clap_id> onPage;
        bool emptySlotSeen = false;
        // Empty slots (invalidId) may only trail. Each filled slot must name a real parameter,
        // only once per page, and at least four slots must be filled.
        for (clap_id id : page.param_ids)
        {
            if (id == invalidId)
            {
                emptySlotSeen = true;
                continue;
            }
            EXPECT_FALSE (emptySlotSeen) << "parameters fill a page from its first knob";
            EXPECT_EQ (parameters.count (id), 1u) << "id " << id << " names no parameter";
            EXPECT_TRUE (onPage.insert (id).second) << "id " << id << " twice on one page";
        }
        EXPECT_GE (onPage.size(), 4u);
    }
    clap_remote_controls_page page{};
    // An index equal to the count and a null page are both refused.
    EXPECT_FALSE (controls->get (host.plugin(), count, &page));
    EXPECT_FALSE (controls->get (host.plugin(), 0, nullptr));

    // The pages a player reaches first.
    ASSERT_TRUE (controls->get (host.plugin(), 0, &page));
    EXPECT_EQ (page.param_ids[2], host.paramId ("Delay Time"));
    EXPECT_EQ (page.param_ids[3], host.paramId ("Mix"));
    ASSERT_TRUE (controls->get (host.plugin(), 1, &page));
    EXPECT_EQ (page.param_ids[0], host.paramId ("Delay Type"));
    EXPECT_EQ (page.param_ids[7], host.paramId ("Tail"));
}
} // namespace
