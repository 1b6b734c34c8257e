#pragma once

#include <functional>

/** Runs the message loop for that long. Message thread. */
void pumpMessages (int milliseconds);

/** Runs the message loop until condition holds or timeoutMs passed; true
    when it holds, also when it comes true at the deadline. Message thread. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 60000);
