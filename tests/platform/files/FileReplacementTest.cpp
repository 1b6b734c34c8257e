/*
 * Runs file replacements in real folders: new content goes into a temporary beside the target and
 * reaches the target's name only on commit. The tests follow what a dropped, failed, repeated or
 * successful commit leaves behind, how links are resolved before the temporary is placed, and
 * which permissions the result has. The last two fix the pattern of temporary names and, with it,
 * which left-overs a later replacement may delete. The helpers build the folders, links and old
 * entries that each test needs.
 */
#include "platform/files/FileReplacement.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace
{
// Empties the folder first, so that what an earlier run left there cannot upset the exact lists
// the tests compare with namesIn(). The check is an EXPECT because a function that returns a value
// cannot hold an ASSERT.
juce::File makeFolder (const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    folder.deleteRecursively();
    EXPECT_TRUE (folder.createDirectory());
    return folder;
}

bool write (const juce::File& file, const juce::String& text)
{
    // juce::FileOutputStream starts at the end of an existing file, so a second write to the same
    // file would append. The tests write to new or empty files.
    juce::FileOutputStream out (file);
    // The comma runs flush() before the status is read, so an error in writing the buffered bytes
    // counts too.
    return out.openedOk() && out.writeText (text, false, false, nullptr) && (out.flush(), out.getStatus().wasOk());
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    // Hidden names are listed as well, which is how a left-over temporary, whose name starts with
    // a dot, would show up.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    // A folder is read in no fixed order; the sorted names can be compared with a written list.
    names.sort (false);
    return names;
}

mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    EXPECT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // Drops the file type bits and keeps the permissions for owner, group and others.
    return info.st_mode & 0777;
}

bool isLink (const juce::File& file)
{
    struct stat info {};
    // stat() would follow the link and describe its target; lstat() describes the entry itself.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

void link (const juce::String& target, const juce::File& at)
{
    // The text is stored as given, and a relative one is resolved from the link's own folder, not
    // from the working folder.
    ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
}

/** Sets the modification time of the entry itself (a link is not followed). */
void makeOld (const juce::File& file)
{
    timespec times[2] {};
    // Access and modification time both go back one hour, which the test of stale temporaries
    // counts as old.
    times[0].tv_sec = times[1].tv_sec = std::time (nullptr) - 3600;
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, AT_SYMLINK_NOFOLLOW), 0);
}
} // namespace

TEST (FileReplacement, TheTargetChangesOnlyOnCommit)
{
    const auto folder = makeFolder ("replace");
    const auto target = folder.getChildFile ("song.zelq");
    ASSERT_TRUE (write (target, "old"));

    {
        // Each replacement has its own block because the end of its life is part of the test:
        // dropped without a commit, it must take its temporary with it.
        FileReplacement abandoned (target);
        ASSERT_TRUE (abandoned.isReady());
        const auto temporary = abandoned.getTemporaryFile();
        EXPECT_EQ (temporary.getParentDirectory(), folder);
        EXPECT_TRUE (isTemporaryNameFor (temporary.getFileName(), target)) << temporary.getFileName();
        EXPECT_TRUE (temporary.existsAsFile());
        ASSERT_TRUE (write (temporary, "half"));
    }

    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (namesIn (folder), juce::StringArray ("song.zelq"));

    {
        FileReplacement replacement (target);
        ASSERT_TRUE (write (replacement.getTemporaryFile(), "new"));

        // A temporary gone before the commit cannot replace anything.
        replacement.getTemporaryFile().deleteFile();
        EXPECT_FALSE (replacement.commit());
    }

    EXPECT_EQ (target.loadFileAsString(), "old");

    {
        FileReplacement replacement (target);
        ASSERT_TRUE (write (replacement.getTemporaryFile(), "new"));
        EXPECT_TRUE (replacement.commit());
        // A commit succeeds once. The temporary went into the first, so the second has nothing
        // left to put in place and reports failure.
        EXPECT_FALSE (replacement.commit());
    }

    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (namesIn (folder), juce::StringArray ("song.zelq"));

    // The target need not exist beforehand: commit then creates it.
    const auto fresh = folder.getChildFile ("fresh.wav");
    {
        FileReplacement replacement (fresh);
        ASSERT_TRUE (write (replacement.getTemporaryFile(), "first"));
        EXPECT_TRUE (replacement.commit());
    }
    EXPECT_EQ (fresh.loadFileAsString(), "first");

    // Nothing replaces a folder, and nothing is made beside it.
    const auto sub = folder.getChildFile ("sub.zelq");
    ASSERT_TRUE (sub.createDirectory());
    // Not in a block of its own, so it is still alive when the names are listed below: the list
    // proves that no temporary was made, not just that one was cleaned up.
    FileReplacement onFolder (sub);
    EXPECT_FALSE (onFolder.isReady());
    EXPECT_FALSE (onFolder.commit());
    EXPECT_TRUE (sub.isDirectory());
    EXPECT_EQ (namesIn (folder), juce::StringArray ("fresh.wav", "song.zelq", "sub.zelq"));
}

TEST (FileReplacement, WritesThroughLinksAndKeepsThem)
{
    const auto folder = makeFolder ("links");
    const auto real = folder.getChildFile ("real");
    const auto elsewhere = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (real.createDirectory() && elsewhere.createDirectory());

    const struct
    {
        const char* name;
        juce::String linkText; // from elsewhere/
        bool chain;            // through a second link
        bool targetExists;
    } cases[] = {
        { "absolute link", real.getChildFile ("a.zelq").getFullPathName(), false, true },
        { "relative link", "../real/b.zelq", false, true },
        { "link to a link", "../real/c.zelq", true, true },
        { "link to a file not made yet", "../real/d.zelq", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // getChildFile() resolves the dots, so elsewhere/../real/b.zelq becomes real/b.zelq, the
        // form in which the link's target is compared below.
        const auto linked = elsewhere.getChildFile (c.linkText);
        const auto linkedFile = juce::File::isAbsolutePath (c.linkText) ? juce::File (c.linkText) : linked;

        if (c.targetExists)
        {
            ASSERT_TRUE (write (linkedFile, "old"));
        }

        auto path = elsewhere.getChildFile (juce::String (c.name).replaceCharacter (' ', '-') + ".zelq");
        link (c.linkText, path);

        if (c.chain)
        {
            // Here outer.zelq leads to link-to-a-link.zelq, which leads to ../real/c.zelq. Each
            // relative text counts from elsewhere, where both links lie.
            const auto outer = elsewhere.getChildFile ("outer.zelq");
            link (path.getFileName(), outer);
            path = outer;
        }

        EXPECT_EQ (followLinks (path), linkedFile);

        FileReplacement replacement (path);
        ASSERT_TRUE (replacement.isReady());
        EXPECT_EQ (replacement.getTarget(), linkedFile);
        // The temporary belongs beside the real file, not beside the link: the two folders may be
        // on different file systems, and a rename cannot cross from one to the other.
        EXPECT_EQ (replacement.getTemporaryFile().getParentDirectory(), real);
        ASSERT_TRUE (write (replacement.getTemporaryFile(), "new"));
        ASSERT_TRUE (replacement.commit());

        // Had the commit replaced the link by a file, path would still read "new". Only this check
        // and the real file's content tell the difference.
        EXPECT_TRUE (isLink (path));
        EXPECT_EQ (linkedFile.loadFileAsString(), "new");
        EXPECT_EQ (path.loadFileAsString(), "new");
        path.deleteFile();
    }

    // A loop of links leads nowhere: the path stays as it was.
    const auto loopA = folder.getChildFile ("loopA");
    const auto loopB = folder.getChildFile ("loopB");
    link ("loopB", loopA);
    link ("loopA", loopB);
    EXPECT_EQ (followLinks (loopA), loopA);
    // A path that is no link, and here does not even exist, comes back unchanged.
    EXPECT_EQ (followLinks (folder.getChildFile ("plain.zelq")), folder.getChildFile ("plain.zelq"));
}

TEST (FileReplacement, KeepsThePreviousPermissions)
{
    const auto folder = makeFolder ("modes");

    // 0444 shows that a read-only target can be replaced: the new content is written to the
    // temporary, never to the target itself.
    for (const mode_t mode : { 0600u, 0640u, 0755u, 0444u })
    {
        SCOPED_TRACE (mode);
        // The mode enters the name in decimal, so 0600 gives p384.zelq.
        const auto target = folder.getChildFile ("p" + juce::String (mode) + ".zelq");
        ASSERT_TRUE (write (target, "old"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), mode), 0);

        FileReplacement replacement (target);
        ASSERT_TRUE (replacement.isReady());
        EXPECT_EQ (modeOf (replacement.getTemporaryFile()), 0600u) << "private while written";
        ASSERT_TRUE (write (replacement.getTemporaryFile(), "new"));
        ASSERT_TRUE (replacement.commit());
        EXPECT_EQ (modeOf (target), mode);
    }

    // A new file gets the usual bits for this process.
    const auto mask = ::umask (022);
    ::umask (mask);
    const auto fresh = folder.getChildFile ("fresh.zelq");
    FileReplacement replacement (fresh);
    ASSERT_TRUE (replacement.commit());
    // With a mask of 022 this is 0644. There is no earlier file to take the mode from, and the
    // 0600 of the temporary must not stay on the finished file.
    EXPECT_EQ (modeOf (fresh), 0666 & ~mask);
}

TEST (FileReplacement, RemovesOnlyStaleTemporariesOfTheSameTarget)
{
    const auto folder = makeFolder ("stale");
    const auto outside = makeFolder ("stale-outside").getChildFile ("keep.zelq");
    ASSERT_TRUE (write (outside, "outside"));
    const auto target = folder.getChildFile ("My Song.v2.zelq");
    ASSERT_TRUE (write (target, "project"));

    // A file goes only if it is old and its name is a dot, the target's name without its last
    // extension, "_temp", at least one lower-case hex digit and the target's extension. The 5e6f
    // row has the right name but is too recent.
    const struct
    {
        const char* name;
        bool old;
        bool removed;
    } files[] = {
        { ".My Song.v2_temp1a2b3c4d.zelq", true, true },
        { ".My Song.v2_temp0.zelq", true, true },
        { ".My Song.v2_temp5e6f.zelq", false, false }, // may be a save of this process
        { ".My Song.v2_tempXYZ.zelq", true, false },
        { ".My Song.v2_temp.zelq", true, false },
        { ".My Song.v2_temp12.wav", true, false },
        { ".Other_temp12.zelq", true, false },
        { "My Song.v2_temp12.zelq", true, false },
        { ".My Song.v2_temp12.zelq.bak", true, false },
    };

    for (const auto& f : files)
    {
        const auto file = folder.getChildFile (f.name);
        ASSERT_TRUE (write (file, "left over"));

        if (f.old)
            makeOld (file);
    }

    // A link or a folder of the right name is not one of ours.
    const auto linkName = folder.getChildFile (".My Song.v2_temp99.zelq");
    link (outside.getFullPathName(), linkName);
    // Made old like the files, so that age cannot be what spares the link, or the folder below.
    makeOld (linkName);
    const auto folderName = folder.getChildFile (".My Song.v2_temp77.zelq");
    ASSERT_TRUE (folderName.createDirectory());
    makeOld (folderName);

    {
        // Making a replacement and dropping it is all that runs before the checks, so the stale
        // files must go without a separate call.
        FileReplacement replacement (target);
        ASSERT_TRUE (replacement.isReady());
    }

    for (const auto& f : files)
        EXPECT_EQ (folder.getChildFile (f.name).existsAsFile(), ! f.removed) << f.name;

    EXPECT_TRUE (isLink (linkName));
    EXPECT_EQ (outside.loadFileAsString(), "outside");
    EXPECT_TRUE (folderName.isDirectory());
    EXPECT_EQ (target.loadFileAsString(), "project");
    // What remains is recent, wrongly named, a link or a folder, so a direct call finds nothing to
    // remove.
    EXPECT_EQ (removeStaleTemporaries (target), 0);
}

TEST (FileReplacement, TemporaryNames)
{
    const juce::File target ("/tmp/x/Song.zelq");
    const juce::File bare ("/tmp/x/README");

    const struct
    {
        const char* name;
        // Refers to the two files above, which must outlive the table.
        const juce::File& target;
        bool matches;
    } cases[] = {
        { ".Song_temp0.zelq", target, true },
        { ".Song_tempdeadbeef.zelq", target, true },
        { ".Song_tempdeadbeef2.zelq", target, true },
        { ".Song_tempDEADBEEF.zelq", target, false },
        { ".Song_temp.zelq", target, false },
        { ".Song_temp-1.zelq", target, false },
        { "Song_temp12.zelq", target, false },
        { ".song_temp12.zelq", target, false },
        { ".Song_temp12.zelq~", target, false },
        { ".Song_temp12", target, false },
        { ".README_temp12", bare, true },
        { ".README_temp12.txt", bare, false },
    };

    // The digits may number one, as in temp0, or nine, as in tempdeadbeef2. A target without an
    // extension, README, accepts no extension on the temporary either.
    for (const auto& c : cases)
        EXPECT_EQ (isTemporaryNameFor (c.name, c.target), c.matches) << c.name;
}
