// The program's own folders (the data folder, the asset store and its
// package folders, the logs, the settings) are only the user's, whatever
// umask the program was started under.

#include "services/files/AppFolders.h"

#include "platform/files/UserFolders.h"
#include "services/files/AppSettings.h"
#include "services/files/LogFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace
{
/** Sets the process's umask for one test and puts the old one back after. */
class ScopedUmask
{
public:
    explicit ScopedUmask (mode_t mask) : previous (::umask (mask)) {}
    ~ScopedUmask() { ::umask (previous); }

    ScopedUmask (const ScopedUmask&) = delete;
    ScopedUmask& operator= (const ScopedUmask&) = delete;

private:
    mode_t previous;
};

mode_t modeBitsOf (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

juce::File dataHome()
{
    return platform::dataFolder().getParentDirectory();
}
} // namespace

TEST (AppFolders, TheProgramsOwnFoldersAreTheUsersOnlyWhateverTheUmask)
{
    const struct
    {
        const char* name;
        std::function<void()> make;
        std::vector<juce::File> folders; // each 0700 afterwards
    } uses[] = {
        { "asset store and a package folder",
          [] { ensureFolderExists (platform::dataFolder().getChildFile ("Assets/7")); },
          { platform::dataFolder(), platform::dataFolder().getChildFile ("Assets"), platform::dataFolder().getChildFile ("Assets/7") } },
        { "log folder",
          [] { LogFile log (nullptr, LogFile::defaultLogFile()); },
          { platform::dataFolder(), LogFile::defaultLogFile().getParentDirectory() } },
        { "settings folder", [] { AppSettings settings ("Velmora"); }, { platform::configFolder() } },
        { "missing folders above the data folder",
          [] { ensureFolderExists (dataHome().getChildFile ("deeper/down/Velmora")); },
          { dataHome().getChildFile ("deeper"), dataHome().getChildFile ("deeper/down"), dataHome().getChildFile ("deeper/down/Velmora") } },
    };

    for (const mode_t mask : { mode_t (0), mode_t (022) })
    {
        for (const auto& use : uses)
        {
            SCOPED_TRACE (std::string (use.name) + (mask == 0 ? ", umask 000" : ", umask 022"));

            platform::dataFolder().deleteRecursively();
            platform::configFolder().deleteRecursively();
            dataHome().getChildFile ("deeper").deleteRecursively();

            {
                const ScopedUmask umask (mask);
                use.make();
            }

            for (const auto& folder : use.folders)
            {
                ASSERT_TRUE (folder.isDirectory()) << folder.getFullPathName();
                EXPECT_EQ (modeBitsOf (folder), 0700u) << folder.getFullPathName();
            }
        }
    }

    // Folders an earlier start left open to everyone are closed again.
    {
        const ScopedUmask umask (0);
        const auto assets = platform::dataFolder().getChildFile ("Assets");
        ASSERT_TRUE (assets.createDirectory());
        ASSERT_EQ (modeBitsOf (platform::dataFolder()), 0777u);

        EXPECT_TRUE (ensureFolderExists (assets));
        EXPECT_EQ (modeBitsOf (assets), 0700u);
        EXPECT_EQ (modeBitsOf (platform::dataFolder()), 0777u) << "only the folder asked for is narrowed";
        EXPECT_TRUE (ensureFolderExists (platform::dataFolder()));
        EXPECT_EQ (modeBitsOf (platform::dataFolder()), 0700u);
    }
}

TEST (AppFolders, AFolderThatIsNotTheUsersOwnIsLeftAsItIs)
{
    // A link to a shared folder: what it points at is not the program's to
    // narrow.
    const auto shared = dataHome().getChildFile ("shared");
    ASSERT_TRUE (shared.createDirectory());
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0755), 0);
    const auto link = dataHome().getChildFile ("linked");
    ASSERT_TRUE (shared.createSymbolicLink (link, true));

    EXPECT_TRUE (platform::makePrivateFolder (link));
    EXPECT_EQ (modeBitsOf (shared), 0755u);

    // A file in the way is no folder.
    const auto file = dataHome().getChildFile ("plain");
    ASSERT_TRUE (file.replaceWithText ("x"));
    EXPECT_FALSE (platform::makePrivateFolder (file));
    EXPECT_FALSE (platform::makePrivateFolder (juce::File()));
}
