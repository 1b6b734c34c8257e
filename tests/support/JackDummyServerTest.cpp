// The end-to-end tests play through JACK's dummy back end: these checks pin
// that the program's "JACK" device type reaches the test's own server and is
// called at the pace of real time, as a sound card would call it.

#include "support/JackDummyServer.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
/** Counts the frames the device asks for and remembers the block size. */
class CountingCallback final : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            if (outputs[channel] != nullptr)
                juce::FloatVectorOperations::clear (outputs[channel], numSamples);

        frames += numSamples;
        lastBlock = numSamples;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::atomic<long long> frames{ 0 };
    std::atomic<int> lastBlock{ 0 };
};
} // namespace

TEST (JackDummyServer, JackDeviceTypeIsCalledAtThePaceOfRealTime)
{
    JackDummyServer server;

    if (! server.isRunning())
        GTEST_SKIP() << "no JACK server (jackd and jack_wait from jackd2) could be started";

    juce::AudioDeviceManager manager;
    manager.getAvailableDeviceTypes();
    manager.setCurrentAudioDeviceType ("JACK", true);
    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "JACK");

    const auto error = manager.initialise (0, 2, nullptr, false);
    ASSERT_TRUE (error.isEmpty()) << error << "\n"
                                  << server.getOutput();

    auto* device = manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << server.getOutput();
    EXPECT_EQ (device->getTypeName(), "JACK");
    EXPECT_EQ (device->getCurrentSampleRate(), JackDummyServer::sampleRate);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), JackDummyServer::blockSize);

    // The server may report the second connection a moment later; the device
    // takes it in on the message thread.
    const auto connectedBy = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    while (device->getActiveOutputChannels().countNumberOfSetBits() < 2 && std::chrono::steady_clock::now() < connectedBy)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    CountingCallback callback;
    manager.addAudioCallback (&callback);

    // Measured from the first block on, so that the device's start does not count.
    const auto waitForFrames = [&callback] (long long atLeast)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

        while (callback.frames < atLeast && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    waitForFrames (1);
    const auto startFrames = callback.frames.load();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    const auto frames = callback.frames.load() - startFrames;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    manager.removeAudioCallback (&callback);
    manager.closeAudioDevice();

    const auto audioSeconds = static_cast<double> (frames) / JackDummyServer::sampleRate;
    EXPECT_EQ (callback.lastBlock.load(), JackDummyServer::blockSize);
    // A device that spins (as ALSA's null device does) delivers many times
    // real time. A paced one delivers about real time, or less while a busy
    // machine keeps its thread waiting: the lower bound only says it runs.
    EXPECT_GT (frames, 0);
    EXPECT_LT (audioSeconds, 2.0 * elapsed.count() + 512.0 / JackDummyServer::sampleRate);
}
