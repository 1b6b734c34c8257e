/*
 * Checks the lookup of a sample by id, the shuffled copy of a package's samples and the shared
 * audio format manager. The fixture owns twelve samples, lends plain pointers to them to the first
 * of two packages and points the manager at the package list. Its tests then change only
 * selectedPackage, so what they see depends on the selection. The format test needs no fixture: it
 * lets two threads race for the first call.
 */
#include "services/AssetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace
{
struct SelectionFixture : public ::testing::Test
{
    SelectionFixture()
    {
        for (int i = 0; i < 12; ++i)
        {
            owned.push_back (std::make_unique<Sample> ("s" + std::to_string (i) + ".wav"));
            owned.back()->id = 100 + i;
        }

        // Sized before an element's address is taken; growing the vector later would leave
        // selectedPackage and the table's pointers dangling.
        packages.resize (2);
        packages[0].id = 1;
        // 900 and 901 lie outside the samples' ids, 100 to 111, so a lookup that also searched the
        // logo or preview would be noticed.
        packages[0].sonicLogo->id = 900;
        packages[0].preview->id = 901;

        for (auto& sample : owned)
            packages[0].samples.push_back (sample.get());

        packages[1].id = 2;
        manager.packages = &packages;
    }

    // Declared first and so destroyed last: the packages hold plain pointers into it.
    std::vector<std::unique_ptr<Sample>> owned;
    std::vector<Package> packages;
    AssetManager manager;
};
} // namespace

TEST_F (SelectionFixture, LookupFindsOnlyTheSelectedPackagesOwnSamples)
{
    const struct
    {
        Package* selected;
        int id;
        const char* expected; // name, or null for no sample
    } cases[] = {
        { nullptr, 100, nullptr },
        { &packages[0], 100, "s0.wav" },
        { &packages[0], 111, "s11.wav" },
        { &packages[0], 112, nullptr },
        { &packages[0], 900, nullptr }, // sonic logo
        { &packages[0], 901, nullptr }, // preview
        { &packages[0], -1, nullptr },
        { &packages[1], 100, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        manager.selectedPackage = c.selected;
        const auto* found = manager.findSampleById (c.id);
        EXPECT_EQ (found != nullptr ? found->name : "none", c.expected != nullptr ? c.expected : "none");
    }
}

TEST_F (SelectionFixture, ShuffledSamplesAreFreshPermutationsOfTheSelectedPackage)
{
    EXPECT_TRUE (manager.getShuffledSamples().empty());

    manager.selectedPackage = &packages[0];
    const auto inOrder = packages[0].samples;
    // A multiset ignores order but counts repeats, so a sample lost or returned twice fails the
    // comparison.
    const std::multiset<Sample*> expected (inOrder.begin(), inOrder.end());
    std::set<std::vector<Sample*>> orders;

    for (int i = 0; i < 20; ++i)
    {
        const auto shuffled = manager.getShuffledSamples();
        EXPECT_EQ (std::multiset<Sample*> (shuffled.begin(), shuffled.end()), expected);
        orders.insert (shuffled);
    }

    // Twenty orders of twelve samples all alike would mean no shuffling.
    EXPECT_GT (orders.size(), 1u);
    EXPECT_EQ (packages[0].samples, inOrder);

    manager.selectedPackage = &packages[1];
    EXPECT_TRUE (manager.getShuffledSamples().empty());
}

TEST (SampleShuffle, ShortListsStayAsTheyAre)
{
    std::vector<Sample*> empty;
    shuffleSamples (empty);
    EXPECT_TRUE (empty.empty());

    Sample only;
    std::vector<Sample*> one { &only };
    shuffleSamples (one);
    EXPECT_EQ (one, std::vector<Sample*> { &only });
}

TEST (AudioFormats, RacingFirstCallsShareOneManagerWithEachBasicFormatOnce)
{
    juce::AudioFormatManager* seen[2] = {};
    // Each thread writes its own slot and both are joined before the slots are read, so the only
    // race is inside getAudioFormatManager.
    std::thread first ([&seen] { seen[0] = &getAudioFormatManager(); });
    std::thread second ([&seen] { seen[1] = &getAudioFormatManager(); });
    first.join();
    second.join();

    ASSERT_EQ (seen[0], seen[1]);
    auto& manager = *seen[0];

    std::set<juce::String> names;

    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        names.insert (manager.getKnownFormat (i)->getFormatName());

    // Registering the formats twice would raise this count above five, while the set of names
    // would still hold five.
    EXPECT_EQ (manager.getNumKnownFormats(), 5);
    EXPECT_EQ (names.size(), 5u);
    EXPECT_EQ (manager.getDefaultFormat()->getFormatName(), "WAV file");

    for (const auto* extension : { "x.wav", "x.aiff", "x.flac", "x.ogg", "x.mp3" })
        EXPECT_NE (manager.findFormatForFileExtension (juce::File::createFileWithoutCheckingPath (extension).getFileExtension()), nullptr) << extension;
}
