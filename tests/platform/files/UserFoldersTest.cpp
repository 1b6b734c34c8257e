/*
 * Checks how the config, data, desktop and temporary folders follow from the environment and the
 * disk, and what counts as an existing file or folder. The tests share one home folder and rely on
 * HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and TMPDIR being set before they start, with the config and
 * data folders beside home. A test that needs other values changes them for a scope only, since
 * the environment belongs to the whole process.
 */
#include "platform/files/UserFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace
{
/** Sets an environment variable for one test and puts it back after. */
class ScopedEnvironment
{
public:
    // An empty value removes the variable instead of setting it to an empty text.
    ScopedEnvironment (const char* variableName, const juce::String& value)
        : name (variableName)
    {
        // Copied before the change, because setenv() may invalidate the text getenv() returned.
        // hadValue keeps a variable that was set but empty apart from one that was not set.
        if (const auto* old = std::getenv (name))
            previous = juce::String::fromUTF8 (old), hadValue = true;

        if (value.isEmpty())
            ::unsetenv (name);
        else
            ::setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (hadValue)
            ::setenv (name, previous.toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

private:
    // Only the pointer is kept and the destructor still uses it, so the name must live as long as
    // this object; the tests pass literals.
    const char* name;
    juce::String previous;
    bool hadValue = false;
};

juce::File home()   { return juce::File (juce::String::fromUTF8 (std::getenv ("HOME"))); }
} // namespace

TEST (UserFolders, FollowXdgWithUsualFallbacks)
{
    const auto root = home().getParentDirectory();

    EXPECT_EQ (platform::configFolder(), root.getChildFile ("config/Velmora"));
    EXPECT_EQ (platform::dataFolder(), root.getChildFile ("data/Velmora"));

    {
        const ScopedEnvironment noConfig ("XDG_CONFIG_HOME", {});
        // The XDG rules accept absolute paths only, so a relative one must fall back just as an
        // unset variable does.
        const ScopedEnvironment relativeData ("XDG_DATA_HOME", "relative/path");
        EXPECT_EQ (platform::configFolder(), home().getChildFile (".config/Velmora"));
        EXPECT_EQ (platform::dataFolder(), home().getChildFile (".local/share/Velmora"));
    }
}

TEST (UserFolders, DesktopFromUserDirsThenDesktopThenHome)
{
    const auto desktop = home().getChildFile ("Desktop");
    // Needs a Desktop folder in home from the start and no user-dirs.dirs that names another.
    EXPECT_EQ (platform::desktopFolder(), desktop);

    const auto userDirs = juce::File (juce::String::fromUTF8 (std::getenv ("XDG_CONFIG_HOME"))).getChildFile ("user-dirs.dirs");
    home().getChildFile ("Schreibtisch").createDirectory();
    // The file holds the characters $HOME, not the path, so the result below shows that they are
    // expanded on reading.
    userDirs.replaceWithText ("# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ (platform::desktopFolder(), home().getChildFile ("Schreibtisch"));

    userDirs.deleteFile();
    desktop.deleteRecursively();
    EXPECT_EQ (platform::desktopFolder(), home());
    // Puts back the folder this test found, as home is shared.
    desktop.createDirectory();
}

TEST (UserFolders, PrivateTemporaryFolderIsOnlyOurs)
{
    const auto folder = platform::privateTemporaryFolder();
    ASSERT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getParentDirectory(), juce::File (juce::String::fromUTF8 (std::getenv ("TMPDIR"))));

    struct stat info {};
    ASSERT_EQ (::stat (folder.getFullPathName().toRawUTF8(), &info), 0);
    // Owner only: nobody else may list, enter or write to it.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_EQ (info.st_uid, ::getuid());

    EXPECT_EQ (platform::privateTemporaryFolder(), folder) << "stable across calls";
}

TEST (UserFolders, PrivateTemporaryFolderRefusesAnUnsafeName)
{
    const auto base = home().getParentDirectory().getChildFile ("tmp2");
    base.createDirectory();
    const ScopedEnvironment tmp ("TMPDIR", base.getFullPathName());

    // Someone left a world-writable folder under our usual name.
    const auto usual = base.getChildFile ("velmora-" + juce::String (static_cast<int> (::getuid())));
    // The chmod() that follows is needed because the umask would take write permissions away from
    // a folder at its creation.
    usual.createDirectory();
    ::chmod (usual.getFullPathName().toRawUTF8(), 0777);

    const auto folder = platform::privateTemporaryFolder();
    ASSERT_TRUE (folder.isDirectory());
    EXPECT_NE (folder, usual);
    EXPECT_EQ (folder.getParentDirectory(), base);
    // The substitute must be stable as well: a second call gives the same folder, not another new
    // one.
    EXPECT_EQ (platform::privateTemporaryFolder(), folder);

    // A link under the usual name is refused too, even to a good folder.
    usual.deleteRecursively();
    const auto elsewhere = base.getChildFile ("elsewhere");
    ::mkdir (elsewhere.getFullPathName().toRawUTF8(), 0700);
    // The folder behind the link is ours and has mode 0700, so a check that followed the link
    // would accept it.
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), usual.getFullPathName().toRawUTF8()), 0);
    EXPECT_NE (platform::privateTemporaryFolder(), usual);
}

TEST (UserFolders, ExistenceTests)
{
    const auto file = home().getChildFile ("a.txt");
    file.replaceWithText ("x");

    EXPECT_TRUE (platform::fileExists (file));
    EXPECT_FALSE (platform::fileExists (home()));
    EXPECT_TRUE (platform::folderExists (home()));
    EXPECT_FALSE (platform::folderExists (file));
    EXPECT_FALSE (platform::fileExists (home().getChildFile ("missing")));
}

TEST (UserFolders, OnlyRegularFilesAndLinksToThemAreFiles)
{
    const auto file = home().getChildFile ("clip.mp4");
    ASSERT_TRUE (file.replaceWithText ("x"));
    // Opening a pipe for reading can wait without end for a writer, so a pipe with a video's name
    // must not pass for a file.
    const auto pipe = home().getChildFile ("pipe.mp4");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Returns the path of the new link so that a table row can make its link in place.
    const auto link = [] (const juce::File& target, const juce::File& at)
    {
        EXPECT_EQ (::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
        return at;
    };

    const struct
    {
        const char* name;
        juce::File file;
        bool isFile;
    } cases[] = {
        { "regular file", file, true },
        { "link to it", link (file, home().getChildFile ("link.mp4")), true },
        { "named pipe", pipe, false },
        { "link to the pipe", link (pipe, home().getChildFile ("pipe-link.mp4")), false },
        { "device", juce::File ("/dev/zero"), false },
        { "folder", home(), false },
        { "dangling link", link (home().getChildFile ("gone.mp4"), home().getChildFile ("dangling.mp4")), false },
        { "invalid file", juce::File(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (platform::fileExists (c.file), c.isFile);
        // The overload for plain paths must agree on every row; the invalid file reaches it as an
        // empty text.
        EXPECT_EQ (platform::fileExists (c.file.getFullPathName().toRawUTF8()), c.isFile);
    }

    EXPECT_FALSE (platform::fileExists (static_cast<const char*> (nullptr)));
}
