// The editor changing its own size asks the host to follow; sizes the host set do not.
#include "BridgeFixture.h"
#include "clap/EditorHost.h"

namespace
{
class ClapEditorSize : public clap_test::BridgeFixture
{
protected:
    veltrane::clap::HostExtensions extensions;

    void SetUp() override
    {
        BridgeFixture::SetUp();
        extensions.query (host.clapHost());
    }
};

TEST_F (ClapEditorSize, AResizeOfItsOwnIsRequestedFromTheHost)
{
    veltrane::clap::EditorHost window (*processor, extensions);
    ASSERT_TRUE (window.isValid());
    auto* editor = processor->getActiveEditor();
    ASSERT_NE (editor, nullptr);

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (window.getSize (width, height));
    ASSERT_TRUE (window.setSize (width + 100, height + 60));
    EXPECT_TRUE (host.resizeRequests.empty()) << "the host's own size is not requested back";

    editor->setSize (1200, 800);
    ASSERT_EQ (host.resizeRequests.size(), 1u);
    ASSERT_TRUE (window.getSize (width, height));
    EXPECT_EQ (host.resizeRequests[0], std::make_pair (width, height));
}
} // namespace
