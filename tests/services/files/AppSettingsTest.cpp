/*
 * Checks what the settings class keeps on disk by driving AppSettings and then looking at the
 * outcome through a second instance, through the raw file or through its permission bits. The
 * tests work on one file in the config folder, so the loops delete it before each case, and
 * several other tests count on it being absent when they start. Helpers write that file, read it
 * and query its mode without going through AppSettings, which keeps the evidence independent of
 * the class being checked.
 */
#include "services/files/AppSettings.h"

#include "platform/files/UserFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>
#include <vector>

namespace
{
juce::File settingsFile()
{
    return platform::configFolder().getChildFile ("Velmora.settings");
}

juce::StringArray strings (std::initializer_list<const char*> texts)
{
    juce::StringArray result;

    for (const auto* text : texts)
        result.add (text);

    return result;
}

/** Writes a settings file as an earlier run would have left it. */
void writeSettingsFile (const std::vector<std::pair<juce::String, juce::String>>& values)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Velmora";
    options.filenameSuffix = ".settings";
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;

    platform::configFolder().createDirectory();
    juce::PropertiesFile file (settingsFile(), options);

    for (const auto& [key, value] : values)
        file.setValue (key, value);

    // A fatal assertion leaves only the function it stands in, so after a failed save the calling
    // test goes on with the failure recorded. It also needs a function that returns void.
    ASSERT_TRUE (file.save());
}

int permissionsOf (const juce::File& file)
{
    // Zeroed so that a file that cannot be examined yields mode 0, which matches none of the modes
    // the tests expect.
    struct stat info {};
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    // The mask drops the file type and the setuid, setgid and sticky bits: a regular file's
    // 0100600 becomes 0600.
    return static_cast<int> (info.st_mode & 0777);
}
} // namespace

TEST (AppSettings, RecentProjectsMoveToTheFrontAndKeepTen)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> added;
        juce::StringArray expected;
    };

    // Reopening moves an entry instead of adding it twice: a, b, c, d is held as d, c, b, a, and
    // adding b again gives b, d, c, a. Eleven additions leave p11 to p2, since p1 is the oldest.
    const std::vector<Case> cases{
        { "newest first", { "a", "b", "c" }, strings ({ "c", "b", "a" }) },
        { "third entry reopened", { "a", "b", "c", "d", "b" }, strings ({ "b", "d", "c", "a" }) },
        { "front entry reopened", { "a", "b", "b" }, strings ({ "b", "a" }) },
        { "eleventh drops the oldest",
          { "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11" },
          strings ({ "p11", "p10", "p9", "p8", "p7", "p6", "p5", "p4", "p3", "p2" }) },
        { "case matters", { "A", "a" }, strings ({ "a", "A" }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Otherwise the entries of the previous case would still be in the list.
        settingsFile().deleteFile();

        {
            // The enclosing block ends this instance before the next one is made, so what the
            // second one returns can only come from the file.
            AppSettings settings ("Velmora");

            for (const auto* text : c.added)
                settings.addRecentProject (juce::URL ("https://example.test/" + juce::String (text)));

            juce::StringArray expected;

            for (const auto& text : c.expected)
                expected.add ("https://example.test/" + text);

            EXPECT_EQ (settings.getRecentProjects(), expected);
        }

        AppSettings reloaded ("Velmora");
        EXPECT_EQ (reloaded.getRecentProjects().size(), c.expected.size());

        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ (reloaded.getRecentProjects()[i], "https://example.test/" + c.expected[i]);
    }
}

TEST (AppSettings, ALocalProjectIsStoredAsItsFileUrl)
{
    // The space and the accented letter are escaped in a URL, so this path shows whether the
    // stored text still leads back to the same file.
    const auto project = juce::File (juce::String::fromUTF8 ("/home/someone/My Songs/tour été.zelq"));

    AppSettings settings ("Velmora");
    settings.addRecentProject (juce::URL (project));

    ASSERT_EQ (settings.getRecentProjects().size(), 1);
    EXPECT_EQ (settings.getRecentProjects()[0], juce::URL (project).toString (true));
    EXPECT_TRUE (settings.getRecentProjects()[0].startsWith ("file://"));
    EXPECT_EQ (juce::URL (settings.getRecentProjects()[0]).getLocalFile(), project);
}

TEST (AppSettings, RecentProjectsAreReadUpToTheStoredCount)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::String, juce::String>> stored;
        juce::StringArray expected;
    };

    // Entries sit under keys numbered from 1. With a count of 3 and no second key the gap stays as
    // an empty string, so positions are kept, while a, b, a shrinks to a, b because the later
    // duplicate is dropped.
    const std::vector<Case> cases{
        { "missing middle key reads as empty",
          { { "recentProjectsCount", "3" }, { "recentProjects1", "a" }, { "recentProjects3", "c" } },
          strings ({ "a", "", "c" }) },
        { "equal entries collapse",
          { { "recentProjectsCount", "3" }, { "recentProjects1", "a" }, { "recentProjects2", "b" }, { "recentProjects3", "a" } },
          strings ({ "a", "b" }) },
        { "keys above the count are ignored",
          { { "recentProjectsCount", "1" }, { "recentProjects1", "a" }, { "recentProjects2", "b" } },
          strings ({ "a" }) },
        { "no count, no entries", { { "recentProjects1", "a" } }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settingsFile().deleteFile();
        writeSettingsFile (c.stored);

        AppSettings settings ("Velmora");
        EXPECT_EQ (settings.getRecentProjects(), c.expected);
    }
}

TEST (AppSettings, CredentialsAndFoldersSurviveARestart)
{
    {
        AppSettings settings ("Velmora");
        // These defaults hold only if no settings file exists when the test begins.
        EXPECT_EQ (settings.getMail(), "");
        EXPECT_EQ (settings.getPassword(), "");
        EXPECT_EQ (settings.getLastFolder ("export", "/default"), "/default");

        // The sign-in stores the credentials from its worker thread.
        std::thread worker ([&settings]
                            { settings.setCredentials ("anna@example.test", juce::String::fromUTF8 ("p\"ss w\\rd é")); });
        // Joined before the settings are used again, so the two threads do not overlap here; what
        // is checked is that values set on another thread are kept.
        worker.join();

        settings.setLastFolder ("export", "/home/anna/Videos");
        settings.setLastFolder ("blank", "");
    }

    AppSettings settings ("Velmora");
    EXPECT_EQ (settings.getMail(), "anna@example.test");
    EXPECT_EQ (settings.getPassword(), juce::String::fromUTF8 ("p\"ss w\\rd é"));
    EXPECT_EQ (settings.getLastFolder ("export", "/default"), "/home/anna/Videos");
    // Folder keys are matched with their case, so "Export" does not find what was stored as
    // "export".
    EXPECT_EQ (settings.getLastFolder ("Export", "/default"), "/default");
    // A stored blank counts as no folder and gives the default, just like a key that was never
    // set.
    EXPECT_EQ (settings.getLastFolder ("blank", "/default"), "/default");
    EXPECT_EQ (settings.getLastFolder ("never", "/default"), "/default");
}

TEST (AppSettings, FileLivesInTheConfigFolderReadableByItsOwnerOnly)
{
    AppSettings settings ("Velmora");
    settings.setCredentials ("anna@example.test", "secret");

    // The instance is still alive during these checks, so the setter itself must have written the
    // file, not the destructor.
    EXPECT_EQ (settings.getFile(), settingsFile());
    ASSERT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (permissionsOf (settingsFile()), 0600);
    EXPECT_EQ (permissionsOf (platform::configFolder()), 0700);

    // Each save replaces the file; the mode must hold after a later save too.
    settings.addRecentProject (juce::URL ("https://example.test/p"));
    EXPECT_EQ (permissionsOf (settingsFile()), 0600);

    // The framework's compressed form, not plain XML.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (settingsFile().loadFileAsData (bytes));
    EXPECT_FALSE (bytes.toString().contains ("secret"));
}

TEST (AppSettings, StoringAnEqualValueWritesNothing)
{
    AppSettings settings ("Velmora");
    settings.setLastFolder ("video", "/media/videos");
    settings.setCredentials ("anna@example.test", "secret");

    // With the file gone, any write would bring it back.
    ASSERT_TRUE (settingsFile().deleteFile());

    // These repeat the values held in memory; the comparison has to use those, as the file is no
    // longer there to read.
    settings.setLastFolder ("video", "/media/videos");
    settings.setCredentials ("anna@example.test", "secret");
    EXPECT_FALSE (settingsFile().exists());

    // A changed value does bring the file back, which shows that the absence checked above was not
    // due to writing being broken.
    settings.setLastFolder ("video", "/media/other");
    EXPECT_TRUE (settingsFile().existsAsFile());
}

// A new user's first start writes nothing while the window opens; the name
// comes into the file when asked, and by the destructor at the latest.
TEST (AppSettings, AFirstStartWritesTheApplicationsNameWhenAskedOrAtTheEnd)
{
    // Opens the file anew on each call, because a PropertiesFile loads its values when it is
    // constructed and would not see a later write.
    const auto storedName = []
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
        return juce::PropertiesFile (settingsFile(), options).getValue ("appName");
    };

    {
        AppSettings settings ("Velmora");
        EXPECT_FALSE (settingsFile().exists());

        settings.saveChanges();
        EXPECT_EQ (storedName(), "Velmora");
        EXPECT_EQ (permissionsOf (settingsFile()), 0600);
    }

    ASSERT_TRUE (settingsFile().deleteFile());
    {
        // Nothing is called on this instance, so only its construction and destruction can have
        // written the name read below.
        AppSettings settings ("Velmora");
    }
    EXPECT_EQ (storedName(), "Velmora");
}

TEST (AppSettings, AnUnreadableFileGivesEmptySettings)
{
    platform::configFolder().createDirectory();
    ASSERT_TRUE (settingsFile().replaceWithText ("not a settings file \x01\x02"));

    AppSettings settings ("Velmora");
    EXPECT_EQ (settings.getMail(), "");
    EXPECT_TRUE (settings.getRecentProjects().isEmpty());

    settings.setCredentials ("anna@example.test", "secret");
    // The first instance is still open, so the address must already be on disk: the setter
    // replaced the unreadable file at once.
    EXPECT_EQ (AppSettings ("Velmora").getMail(), "anna@example.test");
}
