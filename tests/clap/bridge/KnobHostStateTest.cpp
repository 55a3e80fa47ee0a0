// What the host does to a parameter, as the editor's knob shows it: the mapping colour and the
// automation state the host gives through clap.param-indication, and its modulation as a second
// ring. The knob is drawn to an image and compared with itself before the host's word.
#include "BridgeFixture.h"
#include "clap/ParameterBridge.h"
#include "clap/abi/ParamIndication.h"
#include "editor/VeltraneAudioProcessorEditor.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace clap_abi;

// The fixture creates a real editor and fetches the param-indication extension. Tests can then
// take pictures of knobs and compare them before and after the host reports a state.
class ClapKnobHostState : public clap_test::BridgeFixture
{
protected:
    std::unique_ptr<veltrane::VeltraneAudioProcessorEditor> editor;
    const clap_plugin_param_indication* indication = nullptr;

    void SetUp() override
    {
        BridgeFixture::SetUp();
        indication = host.extension<clap_plugin_param_indication> (extParamIndication);
        ASSERT_NE (indication, nullptr);
        // createEditor is downcast so the tests can reach the knobs; a different editor type gives
        // null, and the assertion stops the test.
        editor.reset (dynamic_cast<veltrane::VeltraneAudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    // The editor is released in TearDown, before the fixture's processor is torn down.
    void TearDown() override { editor.reset(); }

    // The mix knob as the editor shows it after its next timer tick.
    juce::Image mixKnob()
    {
        // The timer callback is run directly, so the knob picks up the latest host state without
        // waiting for a real timer tick.
        editor->timerCallback();
        return editor->mix.knob.createComponentSnapshot (editor->mix.knob.getLocalBounds(), false);
    }

    static bool samePicture (const juce::Image& a, const juce::Image& b)
    {
        // Pictures of different sizes count as different; otherwise every pixel must match
        // exactly.
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    void modulateMix (double amount)
    {
        clap_test::InputEvents in;
        // A modulation event is sent at sample 0 through a flush with no output list. An amount of
        // 0 is used as the way to clear it.
        in.addParamMod (0, veltrane::clap::parameterIdFor ("mix"), amount);
        host.params().flush (host.plugin(), in.list(), nullptr);
    }
};

TEST_F (ClapKnobHostState, TheDraftNameOffersTheSameInterface)
{
    // The compat id must lead to the very same interface pointer as the final extension id.
    EXPECT_EQ (host.extension<clap_plugin_param_indication> (extParamIndicationCompat), indication);
}

TEST_F (ClapKnobHostState, MappingAutomationAndModulationShowOnTheKnobAndGoAgain)
{
    const auto mix = veltrane::clap::parameterIdFor ("mix");
    const clap_color orange{255, 255, 128, 0};
    const auto plain = mixKnob();
    const auto tailKnob = [&]
    { return editor->tail.knob.createComponentSnapshot (editor->tail.knob.getLocalBounds(), false); };
    const auto plainTail = tailKnob();

    // Each case pairs a host call that should change the mix knob with one that should undo the
    // change. Two of the clearing calls still pass a colour: an unmapped parameter, and the
    // automation state none, must look plain whatever colour comes along.
    const struct
    {
        const char* what;
        std::function<void()> show, clear;
    } cases[] = {
        {"a mapped hardware control's colour",
         [&] { indication->set_mapping (host.plugin(), mix, true, &orange, "K1", "Knob 1"); },
         [&] { indication->set_mapping (host.plugin(), mix, false, nullptr, nullptr, nullptr); }},
        {"a mapping without a colour",
         [&] { indication->set_mapping (host.plugin(), mix, true, nullptr, nullptr, nullptr); },
         [&] { indication->set_mapping (host.plugin(), mix, false, &orange, nullptr, nullptr); }},
        {"playing automation",
         [&] { indication->set_automation (host.plugin(), mix, paramIndicationAutomationPlaying, nullptr); },
         [&] { indication->set_automation (host.plugin(), mix, paramIndicationAutomationNone, nullptr); }},
        {"recording automation in the host's colour",
         [&] { indication->set_automation (host.plugin(), mix, paramIndicationAutomationRecording, &orange); },
         [&] { indication->set_automation (host.plugin(), mix, paramIndicationAutomationNone, &orange); }},
        {"modulation", [&] { modulateMix (0.3); }, [&] { modulateMix (0.0); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.show();
        EXPECT_FALSE (samePicture (mixKnob(), plain));
        // The tail knob must not change in any case, so an indication is drawn only on the
        // parameter it names.
        EXPECT_TRUE (samePicture (tailKnob(), plainTail)) << "only the knob of that parameter shows it";
        c.clear();
        // After the clearing call the mix knob must match its first picture pixel for pixel, so
        // nothing is left behind.
        EXPECT_TRUE (samePicture (mixKnob(), plain));
    }
}

TEST_F (ClapKnobHostState, EachAutomationStateLooksItsOwnAndUnknownOnesShowNothing)
{
    const auto mix = veltrane::clap::parameterIdFor ("mix");
    const auto plain = mixKnob();
    std::vector<juce::Image> pictures;
    // Each new state's picture is compared with every earlier one, so all four automation states
    // must look different from one another.
    for (uint32_t state : {paramIndicationAutomationPresent, paramIndicationAutomationPlaying,
                           paramIndicationAutomationRecording, paramIndicationAutomationOverriding})
    {
        indication->set_automation (host.plugin(), mix, state, nullptr);
        pictures.push_back (mixKnob());
        for (size_t i = 0; i + 1 < pictures.size(); ++i)
            EXPECT_FALSE (samePicture (pictures[i], pictures.back())) << "state " << state;
    }
    // 99 is not one of the four states the test knows, and the test expects it to leave the knob
    // plain.
    indication->set_automation (host.plugin(), mix, 99, nullptr);
    EXPECT_TRUE (samePicture (mixKnob(), plain));

    // Ids the plug-in does not have change nothing and do not crash.
    indication->set_mapping (host.plugin(), 12345, true, nullptr, nullptr, nullptr);
    indication->set_automation (host.plugin(), 12345, paramIndicationAutomationPlaying, nullptr);
    EXPECT_TRUE (samePicture (mixKnob(), plain));
}

TEST_F (ClapKnobHostState, ModulationNeverMovesTheKnobsOwnValue)
{
    const double before = editor->mix.knob.getValue();
    modulateMix (0.25);
    // The snapshot itself is not used; taking it runs the timer tick that would copy any
    // modulation into the knob.
    mixKnob();
    EXPECT_EQ (editor->mix.knob.getValue(), before);
    // The processor records the modulation amount separately from the knob's value.
    EXPECT_EQ (processor->getModulation (0), 0.25f);
}
} // namespace
