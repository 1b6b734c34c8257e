#pragma once

#include <juce_core/juce_core.h>

/**
    Writes a file so that whatever stood at its path before survives every
    failure: the new content goes into a hidden temporary file beside the
    target, ".<name>_temp<hex><.ext>" (the target's extension kept, so tools
    that choose a format by the name choose the same one), which replaces
    the target in one rename only when commit() is called after a complete
    write. Project saves and the WAV and MP4 exports are written this way.

    - The target is the file the path leads to with every symbolic link
      followed, so writing through a link updates the linked file and keeps
      the link.
    - The new file keeps the previous file's permission bits (a new file gets
      the usual ones). While it is written, the temporary that replaces a
      file is readable by its owner only, so a private file stays private.
    - Temporaries of the same target that an earlier process left behind when
      it was killed mid-write (hidden files of exactly that pattern, last
      changed before this process started) are removed when the next
      replacement of that target is made.
    - Without a successful commit() the destructor removes the temporary.

    Any thread; one object is used by one thread.
*/
class FileReplacement final
{
public:
    /** Creates the empty temporary beside target (links followed). */
    explicit FileReplacement (const juce::File& target);

    /** Removes the temporary unless it has replaced the target. */
    ~FileReplacement();

    /** True when the temporary was created and the target is not a folder. */
    bool isReady() const noexcept { return ready; }

    /** The hidden file to write the new content into. */
    const juce::File& getTemporaryFile() const noexcept { return temporary; }

    /** The file commit() replaces: the target with its links followed. */
    const juce::File& getTarget() const noexcept { return target; }

    /** Syncs the temporary to the disk and renames it over the target. With
        expectedSize (bytes), a temporary of another size is refused: a
        writer that drops the rest of a short write (juce::FileOutputStream
        does, when the disk or the file-size limit is reached during its last
        flush) would otherwise replace a good file with a truncated one.
        False when any step fails; the target is then as it was, and the
        temporary goes with this object. */
    bool commit (juce::int64 expectedSize = -1);

private:
    //==============================================================================
    juce::File target, temporary;
    int previousMode = -1; // permission bits of the file replaced; -1 for a new file
    bool ready = false, committed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileReplacement)
};

/** The file a path leads to: every symbolic link followed (a relative link
    from its own folder), also a link to a file that does not exist yet.
    A loop of links gives the path as it was. */
juce::File followLinks (const juce::File& file);

/** True when fileName is one of the hidden temporaries FileReplacement
    makes for target: "." + name + "_temp" + hexadecimal digits + extension. */
bool isTemporaryNameFor (const juce::String& fileName, const juce::File& target);

/** Removes the temporaries of target (as isTemporaryNameFor tells) that are
    regular files last changed before this process started; returns how
    many went. */
int removeStaleTemporaries (const juce::File& target);
