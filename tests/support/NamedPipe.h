#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

/**
    A named pipe (FIFO) made for one test, to check that media code refuses
    it rather than waiting on it forever. A watchdog thread notices whenever
    someone opens the pipe for reading and then opens its writing end, which
    releases that reader with an empty stream: a faulty reader makes the test
    fail instead of hanging it. Removed with the object.
*/
class NamedPipe final
{
public:
    /** Makes the pipe at path (which must not exist). */
    explicit NamedPipe (const juce::File& path);
    ~NamedPipe();

    bool isValid() const noexcept { return valid; }

    const juce::File& getFile() const noexcept { return file; }

    /** True once anyone has opened the pipe for reading. */
    bool wasOpenedForReading() const noexcept { return opened; }

private:
    void watch();

    juce::File file;
    bool valid = false;
    std::atomic<bool> opened { false }, stopping { false };
    std::thread watchdog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NamedPipe)
};
