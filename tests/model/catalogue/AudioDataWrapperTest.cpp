/*
 * Builds a sample document from JSON text and checks the stages it goes through: construction with
 * alerts, merging of download addresses by id, and linking of samples to a package. Packages share
 * plain sample pointers with the document, so order and identity are checked as well as content.
 * Refused file names and unknown types are reported through the alert while reading goes on; a
 * wrong JSON value type throws.
 */
#include "model/catalogue/AudioDataWrapper.h"

#include "support/RecordingAlert.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
// Id 2 appears twice, in different packages, and the last record has no id, which reads as 0. The
// merge and link tests depend on both.
const char* const catalogue = R"([
    {"id": 1, "name": "one.wav", "type": "loop", "subType": "drums", "package": 5, "instruments": "kick;theme;808kick"},
    {"id": 2, "name": "two.wav", "type": "loop", "subType": "bassLine", "package": 5, "instruments": "bass;Theme;kick"},
    {"id": 2, "name": "twin.wav", "type": "event", "subType": "crash", "package": 6, "instruments": "cymbal"},
    {"name": "noid.wav", "type": "event", "subType": "fill", "package": 5}
])";

std::vector<std::string> urlsOf (const AudioDataWrapper& document)
{
    std::vector<std::string> urls;

    for (const auto* sample : document.samples)
        urls.push_back (sample->sampleUrl);

    return urls;
}
} // namespace

TEST (AudioDataWrapper, MergesUrlsIntoEverySampleWithTheIdAndNeverEmptiesOne)
{
    RecordingAlert alert;
    AudioDataWrapper document (catalogue, &alert);
    ASSERT_EQ (document.samples.size(), 4u);
    EXPECT_TRUE (alert.getReports().empty());

    // The steps run on one document, so each expected list builds on the one before. Id 2 fills
    // both samples, a missing id matches the sample with id 0, and 99 matches nothing. Empty,
    // missing and null addresses leave the old one, and an object's members are merged like array
    // elements.
    const struct
    {
        const char* info;
        std::vector<std::string> urls;
    } steps[] = {
        { R"([{"id": 2, "sampleUrl": "u2"}, {"sampleUrl": "u0"}, {"id": 99, "sampleUrl": "x"}])", { "", "u2", "u2", "u0" } },
        { R"([{"id": 1, "sampleUrl": "u1"}, {"id": 2, "sampleUrl": ""}, {"id": 0}, {"id": 0, "sampleUrl": null}])", { "u1", "u2", "u2", "u0" } },
        { R"({"k": {"id": 1, "sampleUrl": "v1"}})", { "v1", "u2", "u2", "u0" } },
        { "null", { "v1", "u2", "u2", "u0" } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.info);
        document.updateFromJson (step.info);
        EXPECT_EQ (urlsOf (document), step.urls);
    }
}

TEST (AudioDataWrapper, AFailedMergeKeepsWhatWasMergedBeforeIt)
{
    AudioDataWrapper document (catalogue, nullptr);

    // Elements are merged one at a time: "a" is stored, the number 7 throws, and id 0 is not
    // reached.
    EXPECT_THROW (document.updateFromJson (R"([{"id": 1, "sampleUrl": "a"}, {"id": 2, "sampleUrl": 7}, {"id": 0, "sampleUrl": "c"}])"), json::type_error);
    EXPECT_EQ (urlsOf (document), (std::vector<std::string> { "a", "", "", "" }));

    EXPECT_THROW (document.updateFromJson (R"([{"id": "2", "sampleUrl": "b"}])"), json::type_error);
    // The text is parsed in full before merging, so trailing text keeps even the valid element
    // out.
    EXPECT_THROW (document.updateFromJson (R"([{"id": 0, "sampleUrl": "c"}] trailing)"), json::parse_error);
    EXPECT_EQ (urlsOf (document), (std::vector<std::string> { "a", "", "", "" }));
}

TEST (AudioDataWrapper, LinksSamplesAndInstrumentTagsOfAPackage)
{
    AudioDataWrapper document (catalogue, nullptr);
    Package package;
    package.id = 5;

    document.linkSamplesToPackage (package);

    ASSERT_EQ (package.samples.size(), 3u);
    EXPECT_EQ (package.samples[0]->name, "one.wav");
    EXPECT_EQ (package.samples[1]->name, "two.wav");
    EXPECT_EQ (package.samples[2]->name, "noid.wav");
    // The tags theme and 808kick are left out while Theme, with a capital, stays; the duplicate
    // kick collapses in the set.
    EXPECT_EQ (package.instrumentSet, (std::unordered_set<std::string> { "kick", "bass", "Theme" }));

    // Nothing is cleared first: a second link lists every sample twice.
    document.linkSamplesToPackage (package);
    EXPECT_EQ (package.samples.size(), 6u);
    EXPECT_EQ (package.samples[3], package.samples[0]);

    Package nobody;
    nobody.id = 42;
    document.linkSamplesToPackage (nobody);
    EXPECT_TRUE (nobody.samples.empty());
    EXPECT_TRUE (nobody.instrumentSet.empty());
}

TEST (AudioDataWrapper, SamplesOutliveTheirDocument)
{
    // Read after the document is gone, so the document's destructor must not delete its samples.
    Sample* kept = nullptr;

    {
        const AudioDataWrapper document (catalogue, nullptr);
        kept = document.samples[1];
    }

    EXPECT_EQ (kept->name, "two.wav");
    EXPECT_EQ (kept->loopType, LoopType::bassLine);
}

TEST (AudioDataWrapper, UnsafeFileNamesAreRefusedAndTheRestKept)
{
    RecordingAlert alert;
    const AudioDataWrapper document (R"([
        {"id": 1, "name": "../../.bashrc", "type": "loop", "subType": "drums"},
        {"id": 2, "name": "ok.wav", "type": "loop", "subType": "drums"},
        {"id": 3, "name": "/etc/passwd", "type": "loop", "subType": "drums"},
        {"id": 4, "name": "sub\\file.wav", "type": "Loop"},
        {"id": 5, "name": "", "type": "event", "subType": "crash"}
    ])", &alert);

    ASSERT_EQ (document.samples.size(), 2u);
    EXPECT_EQ (document.samples[0]->id, 2);
    EXPECT_EQ (document.samples[1]->id, 5);

    const auto reports = alert.getReports();
    // Three refused records give four reports, since the unknown type Loop is reported before that
    // record's name is checked. The empty name is accepted.
    ASSERT_EQ (reports.size(), 4u);
    EXPECT_EQ (reports[0].type, AlertType::JsonError);
    EXPECT_EQ (reports[0].message, "File : ../../.bashrc / unsafe file name");
    EXPECT_EQ (reports[1].message, "File : /etc/passwd / unsafe file name");
    EXPECT_EQ (reports[2].type, AlertType::UnknownSampleType);
    EXPECT_EQ (reports[3].type, AlertType::JsonError);
    EXPECT_EQ (reports[3].message, "File : sub\\file.wav / unsafe file name");
}

TEST (AudioDataWrapper, ATypeErrorInAnElementEndsTheDocument)
{
    RecordingAlert alert;
    // The second element has no type, so an empty type is reported before its string gain throws.
    EXPECT_THROW (AudioDataWrapper (R"([{"type": "Loop"}, {"gain": "3"}, {"type": "x"}])", &alert), json::type_error);
    // The alerts of the elements read so far stay raised; the third element
    // is never read.
    EXPECT_EQ (alert.getMessages(), (std::vector<std::string> { "File :  / type : Loop", "File :  / type : " }));
}
