#pragma once

#include "services/files/RememberingFileChooser.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

/**
    A RememberingFileChooser whose dialog a test answers instead of a
    person: each launch records where the dialog would open and waits for
    answer(); or, with an automatic answer set, answers on the next turn of
    the message loop as the real dialog does. Message thread only.
*/
class ScriptedFileChooser final : public RememberingFileChooser
{
public:
    using RememberingFileChooser::RememberingFileChooser;

    /** Answers the open dialog as the dialog would: the file and its URL, or
        empty ones for a cancel. */
    void answer (const juce::File& file)
    {
        ASSERT_TRUE (pending != nullptr) << "no dialog is open";
        auto onChosen = std::move (pending);
        pending = nullptr;
        onChosen (file, file == juce::File() ? juce::URL() : juce::URL (file));
    }

    /** True while a launched dialog waits for its answer. */
    bool isOpen() const noexcept { return pending != nullptr; }

    /** When set, every later dialog answers this file by itself (an empty
        file: a cancel), posted to the message loop. */
    void answerAutomatically (const juce::File& file)
    {
        automatic = true;
        automaticAnswer = file;
    }

    /** The folder or file each dialog opened on, in order. */
    std::vector<juce::File> starts;

protected:
    void openDialog (const juce::File& startFile, std::function<void (const juce::File&, const juce::URL&)> onChosen) override
    {
        starts.push_back (startFile);
        pending = std::move (onChosen);

        if (automatic)
            juce::MessageManager::callAsync ([this, file = automaticAnswer]
                                             {
                if (pending != nullptr)
                    answer (file); });
    }

private:
    std::function<void (const juce::File&, const juce::URL&)> pending;
    bool automatic = false;
    juce::File automaticAnswer;
};
