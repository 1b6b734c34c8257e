/*
 * Checks how a Sample is read from a JSON element and how unusable values are treated. A type or
 * sub-type name that is not in its table raises an alert, becomes unknown and lets reading go on,
 * while a value of the wrong type or a text without a usable number throws. The name is read
 * before the type, and both before the numeric fields, so alerts can already have been raised when
 * the constructor throws. The last test covers handing samples over to keepCatalogueSample, which
 * must leave them at a fixed address.
 */
#include "model/catalogue/Sample.h"

#include "support/RecordingAlert.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST (Sample, ReadsTypesAndRaisesOneAlertPerUnknownName)
{
    const struct
    {
        const char* element;
        SampleType sampleType;
        LoopType loopType;
        EventType eventType;
        // Expected messages. The sub-type is looked up once the type is known, so these rows raise
        // one alert at the most. A missing or null name is looked up as empty text and misses too;
        // the number 7 and the array have no keys and read like an empty element.
        std::vector<std::string> alerts;
    } cases[] = {
        { R"({"name": "k.wav", "type": "loop", "subType": "drums"})", SampleType::loop, LoopType::drums, EventType::unknown, {} },
        { R"({"name": "r.wav", "type": "event", "subType": "riser"})", SampleType::event, LoopType::unknown, EventType::riser, {} },
        { R"({"name": "s.wav", "type": "event", "subType": "sonicSignature"})", SampleType::event, LoopType::unknown, EventType::sonicSignature, {} },
        { R"({"name": "m.wav", "type": "loop", "subType": "melody"})", SampleType::loop, LoopType::melody, EventType::unknown, {} },
        // A loop sub-type on an event is looked up in the event table.
        { R"({"name": "x.wav", "type": "event", "subType": "drums"})", SampleType::event, LoopType::unknown, EventType::unknown, { "File : x.wav / type : drums" } },
        // Wrong case: unknown type, and the sub-type is not looked up at all.
        { R"({"name": "L.wav", "type": "Loop", "subType": "nonsense"})", SampleType::unknown, LoopType::unknown, EventType::unknown, { "File : L.wav / type : Loop" } },
        { R"({"name": "n.wav", "type": "loop"})", SampleType::loop, LoopType::unknown, EventType::unknown, { "File : n.wav / type : " } },
        { R"({"name": "n.wav", "type": null, "subType": null})", SampleType::unknown, LoopType::unknown, EventType::unknown, { "File : n.wav / type : " } },
        { R"(7)", SampleType::unknown, LoopType::unknown, EventType::unknown, { "File :  / type : " } },
        { R"(["loop"])", SampleType::unknown, LoopType::unknown, EventType::unknown, { "File :  / type : " } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        RecordingAlert alert;
        const Sample sample (json::parse (c.element), &alert);

        EXPECT_EQ (sample.sampleType, c.sampleType);
        EXPECT_EQ (sample.loopType, c.loopType);
        EXPECT_EQ (sample.eventType, c.eventType);
        EXPECT_EQ (alert.getMessages(), c.alerts);

        // A sub-type miss carries the same alert type as a type miss; the message text alone tells
        // which name failed.
        for (const auto& report : alert.getReports())
            EXPECT_EQ (report.type, AlertType::UnknownSampleType);
    }
}

TEST (Sample, ReadsEveryFieldOfAFullElement)
{
    RecordingAlert alert;
    const Sample sample (json::parse (R"({
        "name": "bass.wav", "type": "loop", "subType": "bassLine", "id": 17, "package": 3,
        "loopIn": "1.0", "loopOut": "4.2", "gain": -3.7, "parts": "intro;; verse;",
        "instruments": "bass;synth", "riserPoint": "2.3", "isTheme": true,
        "transients": ";;12; 7;3x;", "sampleUrl": "ignored", "localPath": "ignored"
    })"), &alert);

    EXPECT_TRUE (alert.getReports().empty());
    EXPECT_EQ (sample.name, "bass.wav");
    EXPECT_EQ (sample.id, 17);
    EXPECT_EQ (sample.packId, 3);
    EXPECT_EQ (sample.loopIn.bar, 1);
    EXPECT_EQ (sample.loopIn.beat, 0);
    // The dot separates two whole numbers and is no decimal point: "4.2" is bar 4, beat 2.
    EXPECT_EQ (sample.loopOut.bar, 4);
    EXPECT_EQ (sample.loopOut.beat, 2);
    // The fraction is cut off toward zero, not rounded: -3.7 gives -3, and 2.9 in the next test
    // gives 2.
    EXPECT_EQ (sample.gain, -3.0f);
    // Empty pieces are dropped but spaces are kept, so "intro;; verse;" gives "intro" and " verse"
    // with its leading space.
    EXPECT_EQ (sample.parts, (std::vector<std::string> { "intro", " verse" }));
    EXPECT_EQ (sample.instruments, (std::vector<std::string> { "bass", "synth" }));
    EXPECT_EQ (sample.riserPoint.bar, 2);
    EXPECT_EQ (sample.riserPoint.beat, 3);
    EXPECT_TRUE (sample.isTheme);
    // The pieces go through std::stoi, which skips leading spaces and stops at the first character
    // that is no digit: " 7" gives 7 and "3x" gives 3. Empty pieces must be dropped before that,
    // because stoi throws on them.
    EXPECT_EQ (sample.transients, (std::vector<int64_t> { 12, 7, 3 }));
    // Both keys are in the element above but are not read from it.
    EXPECT_EQ (sample.sampleUrl, "");
    EXPECT_EQ (sample.localPath, "");
    EXPECT_EQ (sample.lengthInSamples, 0);
    EXPECT_EQ (sample.sampleRate, 0.0);
}

TEST (Sample, MissingKeysGiveDefaults)
{
    RecordingAlert alert;
    const Sample sample (json::parse (R"({"type": "event", "subType": "crash", "gain": 2.9})"), &alert);

    EXPECT_EQ (sample.id, 0);
    EXPECT_EQ (sample.packId, 0); // not -1: it belongs to a package with id 0
    EXPECT_EQ (sample.gain, 2.0f);
    EXPECT_EQ (sample.name, "");
    EXPECT_TRUE (sample.parts.empty());
    EXPECT_TRUE (sample.instruments.empty());
    EXPECT_TRUE (sample.transients.empty());
    // A missing position is not an error; it counts as zero beats.
    EXPECT_EQ (sample.loopIn.toBeats(), 0.0);
    EXPECT_EQ (sample.riserPoint.toBeats(), 0.0);
    EXPECT_FALSE (sample.isTheme);

    const Sample named ("logo.wav");
    EXPECT_EQ (named.name, "logo.wav");
    // A sample made from a name alone has -1 for both ids, which keeps it apart from one read from
    // an element without ids, where both are 0.
    EXPECT_EQ (named.id, -1);
    EXPECT_EQ (named.packId, -1);
    EXPECT_EQ (named.sampleType, SampleType::unknown);
}

TEST (Sample, BadValuesRaiseAfterTheAlertsAlreadyRaised)
{
    const struct
    {
        const char* element;
        // Part of the exception's message, searched for as a substring because the libraries put
        // more text around it.
        const char* what;
        int kind; // 0 type_error, 1 invalid_argument, 2 out_of_range
        // Alerts raised before the exception. The type "Loop" gives one when it is read; the row
        // with the bad name expects none because the name is read first and reading stops there.
        size_t alerts;
    } cases[] = {
        { R"({"type": "Loop", "gain": "3"})", "type must be number, but is string", 0, 1 },
        { R"({"type": "Loop", "isTheme": 1})", "type must be boolean, but is number", 0, 1 },
        { R"({"type": "Loop", "name": 5})", "type must be string, but is number", 0, 0 },
        { R"({"type": "Loop", "transients": "4;a"})", "stoi", 1, 1 },
        { R"({"type": "Loop", "loopIn": "x.1"})", "stoi", 1, 1 },
        { R"({"type": "Loop", "transients": "99999999999"})", "stoi", 2, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        RecordingAlert alert;

        // The three exception types do not derive from one another, so one handler at the most
        // runs, and comparing kind with its number exposes a wrong exception type.
        try
        {
            Sample sample (json::parse (c.element), &alert);
            // Reached when the constructor did not throw. It records the failure without leaving
            // the test, so the alert count below is still checked.
            ADD_FAILURE() << "no exception";
        }
        catch (const json::type_error& e)
        {
            EXPECT_EQ (c.kind, 0);
            // 302 is the library's own id for reading a value as the wrong type.
            EXPECT_EQ (e.id, 302);
            EXPECT_NE (std::string (e.what()).find (c.what), std::string::npos) << e.what();
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_EQ (c.kind, 1);
            // The C++ standard does not fix this message, so the row looks for nothing more than
            // the function name.
            EXPECT_NE (std::string (e.what()).find (c.what), std::string::npos) << e.what();
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_EQ (c.kind, 2);
            EXPECT_NE (std::string (e.what()).find (c.what), std::string::npos) << e.what();
        }

        // Alerts of the keys read before the failing one stay raised.
        EXPECT_EQ (alert.getReports().size(), c.alerts);
    }
}

TEST (Sample, NameLookupsMatchExactTextAndAlertEachMiss)
{
    RecordingAlert alert;

    EXPECT_EQ (sampleTypeFromName ("event", &alert, "a.wav"), SampleType::event);
    EXPECT_EQ (loopTypeFromName ("chords", &alert, "a.wav"), LoopType::chords);
    EXPECT_EQ (eventTypeFromName ("phrase", &alert, "a.wav"), EventType::phrase);
    EXPECT_TRUE (alert.getReports().empty());

    // The same miss is asked for twice on purpose: repeated alerts are not merged, so two calls
    // give two messages.
    EXPECT_EQ (loopTypeFromName ("Drums", &alert, "a.wav"), LoopType::unknown);
    EXPECT_EQ (loopTypeFromName ("Drums", &alert, "a.wav"), LoopType::unknown);
    // The trailing space is part of the text, so this is not "crash".
    EXPECT_EQ (eventTypeFromName ("crash ", &alert, "b.wav"), EventType::unknown);

    EXPECT_EQ (alert.getMessages(), (std::vector<std::string> { "File : a.wav / type : Drums",
                                                               "File : a.wav / type : Drums",
                                                               "File : b.wav / type : crash " }));
}

TEST (Sample, KeptCatalogueSamplesStayAtTheirAddress)
{
    // The unique_ptr hands over ownership, and the returned plain pointer is what other code
    // holds. Adding a thousand more samples would make a container that stores them by value move
    // them and leave this pointer dangling.
    auto* first = keepCatalogueSample (std::make_unique<Sample> ("a.wav"));

    for (int i = 0; i < 1000; ++i)
        keepCatalogueSample (std::make_unique<Sample>());

    EXPECT_EQ (first->name, "a.wav");
}
