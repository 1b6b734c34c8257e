// A track's buffers across changes of length: a track no longer than its
// memory keeps it (and gives back what lies beyond), reads as zeros after
// setLength, and buffers pass only to a track of the same format.

#include "model/audio/Track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
/** The process's resident memory in kB, from /proc. */
double residentKilobytes()
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atof (line.c_str() + 6);

    return 0.0;
}

void fill (Track& track, float value)
{
    for (uint64_t ch = 0; ch < track.getNumChannels(); ++ch)
        std::fill (track.getChannel (ch), track.getChannel (ch) + track.getLength(), value);
}

bool allZero (const Track& track)
{
    for (uint64_t ch = 0; ch < track.getNumChannels(); ++ch)
        for (uint64_t i = 0; i < track.getLength(); ++i)
            if (track.getChannel (ch)[i] != 0.0f)
                return false;

    return true;
}
} // namespace

TEST (Track, ANoLongerTrackKeepsItsMemoryAndGivesBackWhatLiesBeyond)
{
    constexpr uint64_t big = uint64_t { 4 } << 20;   // 16 MB a channel
    Track track;
    track.setFormat (2, 44100.0);
    track.setLength (big);
    fill (track, 1.0f);
    const auto* left = track.getChannel (0);
    const auto before = residentKilobytes();

    track.setLength (1000);
    EXPECT_EQ (track.getChannel (0), left);
    EXPECT_EQ (track.getLength(), 1000u);
    EXPECT_EQ (track.getCapacity(), big);
    EXPECT_TRUE (allZero (track));
    EXPECT_GT (before - residentKilobytes(), 24.0 * 1024.0);

    // For a caller that writes it all, the memory stays as it is.
    fill (track, 0.5f);
    track.setLengthForOverwrite (big / 2);
    EXPECT_EQ (track.getChannel (0), left);
    EXPECT_EQ (track.getLength(), big / 2);
    EXPECT_EQ (track.getChannel (1)[999], 0.5f);

    track.setLength (big + 1);
    EXPECT_EQ (track.getCapacity(), big + 1);
    EXPECT_TRUE (allZero (track));

    track.setLength (0);
    EXPECT_EQ (track.getChannel (0), nullptr);
    EXPECT_EQ (track.getCapacity(), 0u);
}

TEST (Track, BuffersPassToATrackOfTheSameFormatOnly)
{
    struct Case
    {
        uint64_t channels;
        double rate;
        bool taken;
    };

    const Case cases[] = { { 2, 44100.0, true }, { 1, 44100.0, false }, { 2, 48000.0, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels at " << c.rate);
        Track old, next;
        old.setFormat (2, 44100.0);
        old.setLength (5000);
        fill (old, 0.25f);
        const auto* buffer = old.getChannel (0);

        next.setFormat (c.channels, c.rate);
        next.setLength (100);
        next.takeBuffersFrom (old);

        EXPECT_EQ (old.getChannel (0) == nullptr, c.taken);
        EXPECT_EQ (old.getLength(), c.taken ? 0u : 5000u);
        EXPECT_EQ (next.getCapacity(), c.taken ? 5000u : 100u);
        EXPECT_EQ (next.getLength(), c.taken ? 0u : 100u);

        next.setLength (4000);
        EXPECT_EQ (next.getChannel (0) == buffer, c.taken);
        EXPECT_TRUE (allZero (next));
    }
}

TEST (Track, NewBuffersForOverwritingAreResidentAndZeroWhileOthersCostNothingYet)
{
    // A long track costs memory only once written, unless it is made for a
    // caller that writes every sample next: then its pages are in already.
    struct Case
    {
        const char* name;
        uint64_t length;
        bool forOverwrite;
        bool resident;
    };

    constexpr uint64_t long5Minutes = 300 * 44100;
    const Case cases[] = {
        { "for overwriting", long5Minutes, true, true },
        { "zeroed", long5Minutes, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Track track;
        track.setFormat (2, 44100.0);
        const auto before = residentKilobytes();

        if (c.forOverwrite)
            track.setLengthForOverwrite (c.length);
        else
            track.setLength (c.length);

        const auto grownMegabytes = (residentKilobytes() - before) / 1024.0;
        const auto trackMegabytes = static_cast<double> (2 * c.length * sizeof (float)) / (1 << 20);
        if (c.resident)
            EXPECT_GT (grownMegabytes, 0.9 * trackMegabytes);
        else
            EXPECT_LT (grownMegabytes, 0.1 * trackMegabytes);

        EXPECT_TRUE (allZero (track));
    }
}
