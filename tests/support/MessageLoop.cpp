/*
 * Runs JUCE's dispatch loop on the calling thread, in slices of 5 ms when waiting for a condition,
 * so that asynchronous work goes on while a test waits.
 */
#include "MessageLoop.h"

#include <juce_events/juce_events.h>

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}
