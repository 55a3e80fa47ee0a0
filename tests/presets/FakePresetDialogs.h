/*
 * A test double for the dialog interface. Each override records its request in a Log owned by the
 * test and keeps the completion callback as that kind's pending one, showing nothing. The test
 * then plays the user through answer, which takes the pending callback, clears it and calls it
 * with the given arguments. The dialogs hold only a reference to the Log, so the Log must outlive
 * them. A new request of a kind replaces any unanswered callback of that kind.
 */
#pragma once

#include "presets/PresetDialogs.h"

#include <gtest/gtest.h>

#include <optional>

// Stands in for the window's dialogs: remembers what was asked and lets the test answer.
class FakePresetDialogs : public veltrane::PresetDialogs
{
public:
    // The vectors accumulate every request in order, while each pending field holds at most the
    // latest callback of its kind.
    struct Log
    {
        std::vector<FileRequest> fileRequests;
        std::vector<veltrane::preset_text::Message> messages;
        std::vector<veltrane::preset_text::Message> confirmations;
        std::vector<SaveFields> saveDialogs;
        std::vector<juce::String> renameDialogs;
        int menus = 0;

        std::function<void (const juce::File&)> pendingFile;
        std::function<void (bool)> pendingConfirmation;
        std::function<void (int, const SaveFields&)> pendingSave;
        std::function<void (int, const juce::String&)> pendingRename;
        std::function<void (int)> pendingMenu;
    };

    explicit FakePresetDialogs (Log& l) : log (l) {}

    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen) override
    {
        log.fileRequests.push_back (request);
        log.pendingFile = std::move (onChosen);
    }
    // A message needs no answer, so only its text is logged.
    void showMessage (const veltrane::preset_text::Message& message) override { log.messages.push_back (message); }
    void confirm (const veltrane::preset_text::Message& message, std::function<void (bool)> onAnswer) override
    {
        log.confirmations.push_back (message);
        log.pendingConfirmation = std::move (onAnswer);
    }
    void askSaveFields (const SaveFields& initial, std::function<void (int, const SaveFields&)> onResult) override
    {
        log.saveDialogs.push_back (initial);
        log.pendingSave = std::move (onResult);
    }
    void askExpansionName (const juce::String& initial,
                           std::function<void (int, const juce::String&)> onResult) override
    {
        log.renameDialogs.push_back (initial);
        log.pendingRename = std::move (onResult);
    }
    void showMenu (std::function<void (int)> onChosen) override
    {
        ++log.menus;
        log.pendingMenu = std::move (onChosen);
    }

private:
    Log& log;
};

// Answers the pending request of one kind, once.
template <typename Pending, typename... Args> void answer (Pending& pending, Args&&... args)
{
    // ASSERT returns from this void function, so an unasked request fails the test instead of
    // calling an empty function.
    ASSERT_TRUE (pending != nullptr) << "nothing was asked";
    // Cleared before the call, so a callback that asks again sets a fresh pending callback that is
    // not erased, and answering the same request twice fails.
    auto callback = std::exchange (pending, nullptr);
    callback (std::forward<Args> (args)...);
}
