/*
 * Runs the checks before a project is left as chains of callbacks handed in by the caller, so
 * neither function itself waits for the user.
 */
#include "app/commands/SaveChangesCheck.h"

namespace saveChangesCheck
{
void confirm (bool needsAsking, const AskStep& ask, const SaveStep& save, Answer answer)
{
    if (! needsAsking)
    {
        answer (true);
        return;
    }

    // Copies are kept because the box may answer after confirm() has returned.
    auto onAnswer = [save, answer = std::move (answer)] (int boxResult)
    {
        if (boxResult == saveButton)
            save (answer);
        else if (boxResult == dontSaveButton)
            answer (true);
        else if (boxResult == cancelButton)
            answer (false);
    };

    ask (std::move (onAnswer));
}

void confirmQuit (bool videoLoaded, const std::function<void (Answer)>& confirmChanges, const PostStep& post,
                  Answer quit)
{
    if (! videoLoaded)
    {
        quit (true);
        return;
    }

    auto onAnswer = [post, quit = std::move (quit)] (bool mayQuit)
    {
        // quit and mayQuit are copied again, since onAnswer may be gone when the posted call runs.
        post ([quit, mayQuit]
              { quit (mayQuit); });
    };

    confirmChanges (std::move (onAnswer));
}
} // namespace saveChangesCheck
