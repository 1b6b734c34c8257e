#pragma once

#include "services/files/RememberingFileChooser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
                    answer (file);
            });
    }

private:
    std::function<void (const juce::File&, const juce::URL&)> pending;
    bool automatic = false;
    juce::File automaticAnswer;
};

/** Makes ScriptedFileChoosers in place of the application's dialogs and
    keeps track of the last one made for each key. The choosers belong to
    whoever asked for them; only the newest of a key is looked up. */
class ScriptedChoosers
{
public:
    /** A factory for the shell's chooser seam. */
    auto factory()
    {
        return [this] (const FileChooserKind& kind, AppSettings* settings) -> std::unique_ptr<RememberingFileChooser>
        {
            auto chooser = std::make_unique<ScriptedFileChooser> (kind, settings);
            made.push_back ({ kind.key, chooser.get() });
            return chooser;
        };
    }

    /** The chooser made last for the key, or null. */
    ScriptedFileChooser* latest (const juce::String& key) const
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (it->first == key)
                return it->second;

        return nullptr;
    }

    /** How many choosers of the key were made. */
    int count (const juce::String& key) const
    {
        int n = 0;

        for (const auto& entry : made)
            n += entry.first == key ? 1 : 0;

        return n;
    }

    /** Whether the newest chooser of the key has a dialog waiting. */
    bool isOpen (const juce::String& key) const
    {
        auto* chooser = latest (key);
        return chooser != nullptr && chooser->isOpen();
    }

private:
    std::vector<std::pair<juce::String, ScriptedFileChooser*>> made;
};
