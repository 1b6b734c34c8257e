/*
 * Drives one PlaybackClock through a fixed sequence of starts, stops and moves, passing in made-up
 * times in seconds, and checks position and running state after every row. The rows share the
 * clock, so an expected value rests on the rows above it and their order matters.
 */
#include "platform/video/PlaybackClock.h"

#include <gtest/gtest.h>

TEST (PlaybackClock, RunsInRealTimeOnlyWhileStartedAndKeepsItsPositionWhenStopped)
{
    enum class Step
    {
        start,
        stop,
        move,
        read
    };

    struct Case
    {
        Step step;
        double now;
        // Used by the move step alone, as the position to go to.
        double argument;
        double expectedPosition;
        bool expectedRunning;
    };

    // One clock through a sequence; each row is read after its step.
    const Case steps[] = {
        { Step::read, 100.0, 0.0, 0.0, false },
        { Step::start, 100.0, 0.0, 0.0, true },
        { Step::read, 101.5, 0.0, 1.5, true },
        { Step::start, 102.0, 0.0, 2.0, true }, // starting again changes nothing
        { Step::stop, 102.25, 0.0, 2.25, false },
        { Step::read, 500.0, 0.0, 2.25, false },
        { Step::move, 500.0, 0.75, 0.75, false },
        { Step::start, 600.0, 0.0, 0.75, true },
        { Step::read, 600.5, 0.0, 1.25, true },
        { Step::move, 601.0, 10.0, 10.0, true }, // moving while running goes on from there
        { Step::read, 603.0, 0.0, 12.0, true },
        { Step::read, 599.0, 0.0, 10.0, true },  // a clock read out of order never goes back
        { Step::stop, 604.0, 0.0, 13.0, false },
        { Step::stop, 605.0, 0.0, 13.0, false },
    };

    PlaybackClock clock;
    int row = 0;

    for (const auto& s : steps)
    {
        SCOPED_TRACE ("step " + std::to_string (row++));

        switch (s.step)
        {
            case Step::start: clock.start (s.now); break;
            case Step::stop: clock.stop (s.now); break;
            case Step::move: clock.setPosition (s.argument, s.now); break;
            case Step::read: break;
        }

        // No real time passes here: started at 100 from position 0, the clock reads 1.5 at 101.5.
        // Moved to 10 at 601, it still reads 10 at 599 and 13 at 604.
        EXPECT_DOUBLE_EQ (clock.getPosition (s.now), s.expectedPosition);
        EXPECT_EQ (clock.isRunning(), s.expectedRunning);
    }
}
