/*
 * Drives the save-changes question through callbacks that record what was asked and answered,
 * without a real box or save dialog. The first test follows each road through confirm: box, then
 * save, then answer, stopping where a step stays silent. The quit tests add the posting callback
 * and check whether the answer comes at once or only when the posted call is run.
 */
#include "app/commands/SaveChangesCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
/** What the user does and what the save reports; nullopt for a step that
    never answers (a box left open, a save dialog cancelled). */
struct Road
{
    const char* what;
    bool needsAsking;
    std::optional<int> boxResult;
    std::optional<bool> saveResult;
    bool expectBox;
    bool expectSave;
    // nullopt means the answer callback must not be called at all, which differs from an answer of
    // false.
    std::optional<bool> expectedAnswer;
};

// Counts and a list instead of flags, so that a step run twice is noticed.
struct Recorder
{
    int boxes = 0;
    int saves = 0;
    std::vector<bool> answers;
};

// The callbacks answer inside confirm itself, so seen is complete when this returns. Leaving out a
// call plays the step that never answers.
void follow (const Road& road, Recorder& seen)
{
    saveChangesCheck::confirm (
        road.needsAsking,
        [&] (std::function<void (int)> answerBox)
        {
            ++seen.boxes;

            if (road.boxResult)
                answerBox (*road.boxResult);
        },
        [&] (saveChangesCheck::Answer saved)
        {
            ++seen.saves;

            if (road.saveResult)
                saved (*road.saveResult);
        },
        [&] (bool goOn)
        { seen.answers.push_back (goOn); });
}
} // namespace

TEST (SaveChangesCheck, EveryAnswerOfTheBox)
{
    using namespace saveChangesCheck;

    // A failed save must not let the user's work go: saveButton followed by false gives the answer
    // false. The result 7 leads to neither a save nor an answer.
    const Road roads[] = {
        { "nothing to ask", false, {}, {}, false, false, true },
        { "cancel", true, cancelButton, {}, true, false, false },
        { "don't save", true, dontSaveButton, {}, true, false, true },
        { "save written", true, saveButton, true, true, true, true },
        { "save failed", true, saveButton, false, true, true, false },
        { "save dialog never answers", true, saveButton, {}, true, true, std::nullopt },
        { "box never answers", true, {}, {}, true, false, std::nullopt },
        { "unknown result", true, 7, {}, true, false, std::nullopt },
    };

    for (const auto& road : roads)
    {
        SCOPED_TRACE (road.what);
        Recorder seen;
        follow (road, seen);

        EXPECT_EQ (road.expectBox ? 1 : 0, seen.boxes);
        EXPECT_EQ (road.expectSave ? 1 : 0, seen.saves);

        // Comparing the whole list also proves that the answer came exactly once.
        if (road.expectedAnswer)
            EXPECT_EQ (std::vector<bool>{ *road.expectedAnswer }, seen.answers);
        else
            EXPECT_TRUE (seen.answers.empty());
    }
}

TEST (SaveChangesCheck, QuitWithoutVideoAsksNothing)
{
    bool asked = false;
    std::vector<bool> quits;

    // With nothing to save the answer must be there when the call returns, with no question and no
    // posting.
    saveChangesCheck::confirmQuit (
        false, [&] (saveChangesCheck::Answer)
        { asked = true; },
        [] (std::function<void()>)
        { FAIL() << "nothing is posted"; },
        [&] (bool q)
        { quits.push_back (q); });

    EXPECT_FALSE (asked);
    EXPECT_EQ (std::vector<bool>{ true }, quits);
}

TEST (SaveChangesCheck, QuitWithVideoDeliversTheAnswerInALaterTurn)
{
    for (bool answer : { true, false })
    {
        SCOPED_TRACE (answer);
        std::vector<std::function<void()>> queue;
        std::vector<bool> quits;

        saveChangesCheck::confirmQuit (
            true, [&] (saveChangesCheck::Answer a)
            { a (answer); },
            [&] (std::function<void()> call)
            { queue.push_back (std::move (call)); },
            [&] (bool q)
            { quits.push_back (q); });

        // The save question was answered inside the call, yet nothing may arrive until the queued
        // call runs.
        EXPECT_TRUE (quits.empty());
        ASSERT_EQ (1u, queue.size());
        queue.front()();
        EXPECT_EQ (std::vector<bool>{ answer }, quits);
    }
}
