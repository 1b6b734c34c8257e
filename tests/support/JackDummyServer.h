#pragma once

#include <juce_core/juce_core.h>

/**
    A JACK server with the dummy back end (no sound card, no root, no kernel
    module), running for one test: it calls its clients in real time, in
    blocks of 512 frames at 44100 Hz, into two playback ports and no capture
    port. The constructor starts `jackd` under a name of this test's own (so
    parallel tests never meet) and waits until it answers; while the object
    lives, JACK_DEFAULT_SERVER names it, so the program's "JACK" device type
    finds it. The destructor stops the server by its process id and puts the
    variable back; close every client first.

    JACK names a client's socket after the client alone, not after its
    server, and the framework opens clients of the same names in every
    process: while the object lives it holds a lock of this user's on the
    machine, for which a server in another test process waits (CTest keeps
    the tests of one run apart; the lock keeps two runs side by side apart,
    such as the AddressSanitizer and ThreadSanitizer suites).

    When jackd is missing or does not come up, isRunning() is false and the
    test should skip. The test's own thread.
*/
class JackDummyServer final
{
public:
    JackDummyServer();
    ~JackDummyServer();

    bool isRunning() const { return processId > 0; }

    /** The server's name, as JACK_DEFAULT_SERVER gives it. */
    const juce::String& getName() const { return name; }

    /** What jackd printed so far, for a failure message. */
    juce::String getOutput() const;

    static constexpr int sampleRate = 44100;
    static constexpr int blockSize = 512;

private:
    //==============================================================================
    void stop();

    juce::String name;
    juce::File outputFile;
    int processId = -1;
    int clientNamesLock = -1;
    bool hadPreviousServer = false;
    juce::String previousServer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackDummyServer)
};
