#pragma once

#include <functional>

/**
    The question asked before the current project is left (quit, new project,
    opening another project), as steps that the main component fills with its
    box, its save and its message queue, so that every road can be followed
    without a window.

    Message thread only. Every callback may run at once or in a later turn of
    the message loop, as the steps given decide.
*/
namespace saveChangesCheck
{
/** Receives true when the caller may go on, false when it must stay. */
using Answer = std::function<void (bool)>;

/** The results of the three-button box "Save changes before closing?". */
enum BoxResult
{
    cancelButton = 0,  ///< "Cancel", also Escape
    saveButton = 1,    ///< "Save"
    dontSaveButton = 2 ///< "Don't Save"
};

/** Shows the box and later hands its result on. */
using AskStep = std::function<void (std::function<void (int boxResult)>)>;

/** Saves the project and later says whether it was written. */
using SaveStep = std::function<void (Answer saved)>;

/** Runs a call in a later turn of the message loop. */
using PostStep = std::function<void (std::function<void()>)>;

/** The unsaved-changes check. Without anything to ask (needsAsking false)
    the answer is true at once. Otherwise the box is shown: "Save" saves and
    answers with whether the save succeeded (a failed or abandoned save keeps
    the caller where it is), "Don't Save" answers true, "Cancel" answers
    false, any other result answers nothing. */
void confirm (bool needsAsking, const AskStep& ask, const SaveStep& save, Answer answer);

/** The quit check: with no video loaded the answer is true at once, whatever
    the project holds. Otherwise confirmChanges runs and its answer reaches
    quit through post, in a later turn of the message loop. */
void confirmQuit (bool videoLoaded, const std::function<void (Answer)>& confirmChanges, const PostStep& post,
                  Answer quit);
} // namespace saveChangesCheck
