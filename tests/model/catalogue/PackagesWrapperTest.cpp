/*
 * Checks which packages PackagesWrapper keeps from a catalogue document and how download
 * information is merged into them later. Building goes through the elements in document order; a
 * package with a bad tempo, file name or repeated id is reported and skipped, while a value of the
 * wrong type throws and leaves no document. updateFromJson then finds packages by id and fills in
 * their image, logo and preview addresses.
 */
#include "model/catalogue/PackagesWrapper.h"

#include "support/RecordingAlert.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST (PackagesWrapper, MergesUrlsIntoThePackageWithTheId)
{
    // Packages 1 and 2 name the same preview file, so an address matched by file name instead of
    // id would also turn up in package 2.
    PackagesWrapper document (R"([
        {"id": 1, "tempo": 90, "sonicLogo": "l1.wav", "preview": "p.wav"},
        {"id": 2, "tempo": 120, "sonicLogo": "l1b.wav", "preview": "p.wav"},
        {"id": 0, "tempo": 128}
    ])", nullptr);
    ASSERT_EQ (document.getPackages().size(), 3u);

    // The steps run on one document, so a row expects the state left by those before it too. In
    // the second, the empty text and the null leave "i" and "l" alone, the preview changes to
    // "p2", and the unknown id 7 has no effect.
    const struct
    {
        const char* info;
        const char* image;
        const char* logo;
        const char* preview;
    } steps[] = {
        { R"([{"id": 1, "imageUrl": "i", "sonicLogoUrl": "l", "previewUrl": "p"}])", "i", "l", "p" },
        { R"([{"id": 1, "imageUrl": "", "sonicLogoUrl": null, "previewUrl": "p2"}, {"id": 7, "imageUrl": "x"}])", "i", "l", "p2" },
        { R"([{"id": 1, "imageUrl": "i3"}])", "i3", "l", "p2" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.info);
        document.updateFromJson (step.info);
        const auto& first = document.packages[0];
        EXPECT_EQ (first.imageUrl, step.image);
        EXPECT_EQ (first.sonicLogo->sampleUrl, step.logo);
        EXPECT_EQ (first.preview->sampleUrl, step.preview);

        const auto& second = document.packages[1];
        EXPECT_EQ (second.imageUrl, "");
        EXPECT_EQ (second.sonicLogo->sampleUrl, "");
        EXPECT_EQ (second.preview->sampleUrl, "");
    }

    // An element without "id" merges into the package with id 0.
    document.updateFromJson (R"([{"imageUrl": "zero"}])");
    EXPECT_EQ (document.packages[2].imageUrl, "zero");

    // All three addresses are read before any change.
    EXPECT_THROW (document.updateFromJson (R"([{"id": 0, "imageUrl": "new", "previewUrl": 3}])"), json::type_error);
    // The good imageUrl comes with a faulty previewUrl; had it been written as soon as it was
    // read, "new" would stand here.
    EXPECT_EQ (document.packages[2].imageUrl, "zero");
}

TEST (PackagesWrapper, RefusesPackagesWithoutATempoOrWithUnsafeFileNames)
{
    RecordingAlert alert;
    // Package 4 has no tempo, which reads as 0 and is refused like package 2. Names are refused
    // for a parent folder (5), an absolute path (6) or a backslash path (7), while the empty
    // preview of package 8 is accepted.
    const PackagesWrapper document (R"([
        {"id": 1, "tempo": 90, "sonicLogo": "logo1.wav", "preview": "p.wav", "imageName": "c.png"},
        {"id": 2, "tempo": 0},
        {"id": 3, "tempo": -120},
        {"id": 4},
        {"id": 5, "tempo": 120, "sonicLogo": "../logo.wav"},
        {"id": 6, "tempo": 120, "preview": "/tmp/p.wav"},
        {"id": 7, "tempo": 120, "imageName": "..\\cover.png"},
        {"id": 8, "tempo": 128, "preview": ""}
    ])", &alert);

    std::vector<int> ids;

    for (const auto& package : document.packages)
        ids.push_back (package.id);

    EXPECT_EQ (ids, (std::vector<int> { 1, 8 }));

    for (const auto& report : alert.getReports())
        EXPECT_EQ (report.type, AlertType::JsonError);

    EXPECT_EQ (alert.getMessages(), (std::vector<std::string> {
                                        "Package : 2 / tempo : 0",
                                        "Package : 3 / tempo : -120",
                                        "Package : 4 / tempo : 0",
                                        "Package : 5 / unsafe file name : ../logo.wav",
                                        "Package : 6 / unsafe file name : /tmp/p.wav",
                                        "Package : 7 / unsafe file name : ..\\cover.png",
                                    }));
}

TEST (PackagesWrapper, ATypeErrorEndsTheDocument)
{
    // The first package is complete, yet it is lost as well: the exception leaves the constructor,
    // so no object exists. A tempo of 0 would just have been skipped.
    EXPECT_THROW (PackagesWrapper (R"([{"id": 1, "tempo": 90}, {"id": 2, "tempo": "fast"}])", nullptr), json::type_error);
}

TEST (PackagesWrapper, APackageIdIsKeptOnceTheFirstTime)
{
    RecordingAlert alert;
    // An id counts as taken once its package is kept. The element with id 2 and tempo 0 is
    // refused, so "second" can still take id 2, and "and again" is the duplicate.
    const PackagesWrapper document (R"([
        {"id": 1, "tempo": 90, "name": "first"},
        {"id": 2, "tempo": 0, "name": "refused for its tempo"},
        {"id": 2, "tempo": 100, "name": "second"},
        {"id": 1, "tempo": 120, "name": "again"},
        {"id": 3, "tempo": 128, "name": "third"},
        {"id": 2, "tempo": 110, "name": "and again"}
    ])", &alert);

    std::vector<std::string> names;

    for (const auto& package : document.packages)
        names.push_back (package.name);

    EXPECT_EQ (names, (std::vector<std::string> { "first", "second", "third" }));
    EXPECT_EQ (alert.getMessages(), (std::vector<std::string> { "Package : 2 / tempo : 0", "Package : 1 / duplicate id", "Package : 2 / duplicate id" }));

    for (const auto& report : alert.getReports())
        EXPECT_EQ (report.type, AlertType::JsonError);
}
