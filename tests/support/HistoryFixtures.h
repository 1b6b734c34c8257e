#pragma once

#include "model/project/ProjectDataController.h"
#include "support/FakeCatalogue.h"
#include "support/ProjectFixtures.h"

#include <juce_core/juce_core.h>

/** Returns once the millisecond clock has moved on, so that the next entry
    made is stamped later than the last one. */
inline void waitForNextMillisecond()
{
    const auto start = juce::Time::currentTimeMillis();

    while (juce::Time::currentTimeMillis() == start)
        juce::Thread::yield();
}

/**
    A project-data controller on the fake catalogue with the delegate
    recording the dirty flag. record() and snapshot() stamp every entry in a
    millisecond of its own, so the time order is the order of the calls.
    Message thread.
*/
struct HistoryFixture
{
    HistoryFixture()   { controller.setDelegate (&delegate); }

    void record (HistoryActionType type)
    {
        waitForNextMillisecond();
        controller.addAction (type);
    }

    void snapshot (const juce::String& name, juce::Colour colour)
    {
        waitForNextMillisecond();
        controller.takeSnapshot (name, colour);
    }

    /** Three edits with a snapshot "Mix A" (blue) taken after the second, the
        third edit current, the project clean. */
    void recordThreeEditsAndASnapshot()
    {
        record (HistoryActionType::NewProject);
        record (HistoryActionType::Reshuffle);
        snapshot ("Mix A", juce::Colour (0xff3339ec));
        record (HistoryActionType::ChangeSectionLength);
        controller.setDirty (false);
    }

    FakeCatalogue catalogue;
    RecordingProjectDelegate delegate;
    ProjectDataController controller { &catalogue.assets };
};
