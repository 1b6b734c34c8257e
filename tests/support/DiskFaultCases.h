#pragma once

#include "PrivateMounts.h"

#include <juce_core/juce_core.h>

#include <ostream>

/**
    The writes a user asks for that a disk may refuse, and the disks that
    refuse them: the cases of the disk-fault tables, and the steps each case
    shares. The disks are tmpfs mounts in the test's private mount namespace
    (see PrivateMounts.h), so that they refuse root too. Test thread only.
*/
namespace diskfaults
{
enum class Write
{
    projectSave,
    wavExport,
    mp4Export
};

enum class Disk
{
    readOnly,
    full
};

struct Case
{
    const char* name;
    Write write;
    Disk disk;
};

inline void PrintTo (const Case& fault, std::ostream* out)
{
    *out << fault.name;
}

/** Every write on every disk. */
inline constexpr Case cases[] = {
    { "SaveOnReadOnlyDisk", Write::projectSave, Disk::readOnly },
    { "SaveOnFullDisk", Write::projectSave, Disk::full },
    { "WavExportOnReadOnlyDisk", Write::wavExport, Disk::readOnly },
    { "WavExportOnFullDisk", Write::wavExport, Disk::full },
    { "Mp4ExportOnReadOnlyDisk", Write::mp4Export, Disk::readOnly },
    { "Mp4ExportOnFullDisk", Write::mp4Export, Disk::full },
};

/** What the target file held before the write. */
inline constexpr const char* earlierContent = "what the user had before";

/** The file name the case writes: stem with the write's extension. */
inline juce::String targetName (const juce::String& stem, Write write)
{
    return stem + (write == Write::projectSave ? ".zelq" : write == Write::wavExport ? ".wav" : ".mp4");
}

/** The names of the files in folder, sorted. */
inline juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        names.add (file.getFileName());

    names.sort (false);
    return names;
}

/** Mounts the disk at folder, puts target there with the earlier content,
    then makes the disk read-only or fills it up. False when a step fails. */
inline bool prepare (const juce::File& folder, const juce::File& target, Disk disk)
{
    if (! privateMounts::mountTmpfs (folder, 1 << 20) || ! target.replaceWithText (earlierContent))
        return false;

    return disk == Disk::readOnly ? privateMounts::remountReadOnly (folder) : privateMounts::fillUp (folder);
}
} // namespace diskfaults
