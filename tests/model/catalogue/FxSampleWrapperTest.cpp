/*
 * Reads effect samples, links them to a pack by id and merges download addresses. Only a few keys
 * are read; others, such as type and isTheme, are passed over even when their values make no
 * sense. Merging stops at the first sample with the id, whereas linking goes by the pack id.
 */
#include "model/catalogue/FxSampleWrapper.h"

#include "support/RecordingAlert.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST (FxSampleWrapper, ReadsItsFewKeysAndLooksUpNoType)
{
    RecordingAlert alert;
    const FxSampleWrapper document (R"([
        {"id": 7, "name": "whoosh.wav", "fxPack": 2, "gain": -6.5, "riserPoint": "1.2", "type": "Nope", "isTheme": "ignored"},
        {"name": "hit.wav"}
    ])", &alert);

    EXPECT_TRUE (alert.getReports().empty());
    ASSERT_EQ (document.samples.size(), 2u);

    const auto& whoosh = *document.samples[0];
    EXPECT_EQ (whoosh.id, 7);
    EXPECT_EQ (whoosh.name, "whoosh.wav");
    EXPECT_EQ (whoosh.packId, 2);
    // Gain goes through an integer read, so -6.5 loses its fraction.
    EXPECT_EQ (whoosh.gain, -6.0f);
    EXPECT_EQ (whoosh.riserPoint.bar, 1);
    EXPECT_EQ (whoosh.riserPoint.beat, 2);
    EXPECT_EQ (whoosh.sampleType, SampleType::unknown);
    EXPECT_FALSE (whoosh.isTheme);

    const auto& hit = *document.samples[1];
    EXPECT_EQ (hit.id, 0);
    EXPECT_EQ (hit.packId, 0);

    // A default pack has id 0, as does a sample without fxPack, so hit.wav links here and
    // whoosh.wav doesn't.
    FXPack packZero;
    document.linkSamplesToFxPack (packZero);
    EXPECT_EQ (packZero.samples, (std::vector<Sample*> { document.samples[1] }));

    EXPECT_THROW (FxSampleWrapper (R"([{"fxPack": "2"}])", &alert), json::type_error);
}

TEST (FxSampleWrapper, MergesIntoTheFirstSampleWithTheIdOnly)
{
    FxSampleWrapper document (R"([{"id": 1, "name": "a.wav"}, {"id": 1, "name": "b.wav"}, {"id": 2, "name": "c.wav"}])", nullptr);

    document.updateFromJson (R"([{"id": 1, "sampleUrl": "u1"}, {"id": 2, "sampleUrl": ""}, {"id": 3, "sampleUrl": "u3"}])");
    // The second merge replaces u1 on the same first sample; b.wav, with the same id, stays empty.
    document.updateFromJson (R"([{"id": 1, "sampleUrl": "again"}])");

    EXPECT_EQ (document.samples[0]->sampleUrl, "again");
    EXPECT_EQ (document.samples[1]->sampleUrl, "");
    EXPECT_EQ (document.samples[2]->sampleUrl, "");
}

TEST (FxSampleWrapper, UnsafeFileNamesAreRefused)
{
    RecordingAlert alert;
    const FxSampleWrapper document (R"([{"id": 1, "name": "..\\hit.wav"}, {"id": 2, "name": "hit.wav"}])", &alert);

    ASSERT_EQ (document.samples.size(), 1u);
    EXPECT_EQ (document.samples[0]->id, 2);
    ASSERT_EQ (alert.getReports().size(), 1u);
    EXPECT_EQ (alert.getReports()[0].type, AlertType::JsonError);
}
