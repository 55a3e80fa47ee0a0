/*
 * Shared fixture for preset store tests, giving each test a GUI initialiser, a temporary home, a
 * real processor, two combo boxes and a dialog log. open() builds the store on them, and the
 * helpers write bank files into the temporary home, so tests write a bank before calling open().
 * The store is declared after the processor and selectors it is given, so it is destroyed before
 * them.
 */
#pragma once

#include "FakePresetDialogs.h"
#include "TemporaryHome.h"
#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"
#include "presets/PresetStore.h"
#include "presets/UserBankFiles.h"
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

// A real processor, real selectors and a store reading and writing a temporary HOME.
class PresetStoreFixture : public ::testing::Test
{
public:
    // A preset whose mix tells it apart from the others.
    static veltrane::PresetRecord preset (const juce::String& name, float mix, int delayType = 1)
    {
        // The delay type is set both on the record and in its parameters so that the two agree.
        veltrane::PresetRecord record;
        record.name = name;
        record.delayType = delayType;
        record.params.mix = mix;
        record.params.delayType = delayType;
        return record;
    }

protected:
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryHome home;
    veltrane::VeltraneAudioProcessor processor;
    juce::ComboBox bankSelector, presetSelector;
    FakePresetDialogs::Log dialogs;
    std::unique_ptr<veltrane::PresetStore> store;
    int syncs = 0, repaints = 0;

    // Opens the store the way the editor does: load, then fill both selectors.
    veltrane::PresetStore& open()
    {
        // open() replaces any earlier store, so calling it again reads the files afresh, as the
        // reopen checks rely on.
        store = std::make_unique<veltrane::PresetStore> (processor, bankSelector, presetSelector,
                                                         std::make_unique<FakePresetDialogs> (dialogs));
        // These counters are what the tests compare against the number of presets applied.
        store->onSync = [this] { ++syncs; };
        store->onRepaint = [this] { ++repaints; };
        store->refreshPresetSelector();
        store->refreshBankSelector();
        return *store;
    }

    static juce::File writeBank (const juce::File& file, const juce::String& name,
                                 const std::vector<veltrane::PresetRecord>& presets)
    {
        // The write is checked, so a bank that was not written fails the test instead of leaving
        // it with an empty bank.
        EXPECT_TRUE (veltrane::writeTreeToFile (veltrane::buildBankTree (name, presets), file));
        return file;
    }

    juce::File writeUserBank (const std::vector<veltrane::PresetRecord>& presets, const juce::String& name = "My Bank")
    {
        return writeBank (veltrane::userBankFile(), name, presets);
    }

    // Reads the value in the parameter's own units, so repeat reads as 20 rather than a normalised
    // fraction.
    float plain (const char* id) { return veltrane::plainValueSource (processor.parameters, id)->load(); }

    juce::StringArray presetItems() const
    {
        juce::StringArray items;
        for (int i = 0; i < presetSelector.getNumItems(); ++i)
            items.add (presetSelector.getItemText (i) + "#" + juce::String (presetSelector.getItemId (i)));
        return items;
    }

    juce::StringArray userPresetNames() const
    {
        juce::StringArray names;
        for (const auto& p : store->userPresets)
            names.add (p.name);
        return names;
    }

    veltrane::BankContent bankOnDisk() const
    {
        veltrane::BankContent content;
        // Parses the user bank file as it is on disk, failing the test if it cannot be read.
        EXPECT_TRUE (veltrane::readBankTree (veltrane::loadTreeFromFile (veltrane::userBankFile()), content));
        return content;
    }
};
