#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <tuple>

namespace platform
{
/** What tells one version of a file from another without reading it: the
    device and inode its path leads to (links followed), its size and its
    last modification time in nanoseconds. A file that is replaced, rewritten
    or touched gets another identity. */
struct FileIdentity
{
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modifiedNanoseconds = 0;

    /** False for the identity of a path that names no readable entry. */
    bool exists() const noexcept                  { return size >= 0; }

    auto tied() const noexcept                    { return std::tie (device, inode, size, modifiedNanoseconds); }
    bool operator== (const FileIdentity& other) const noexcept { return tied() == other.tied(); }
    bool operator!= (const FileIdentity& other) const noexcept { return tied() != other.tied(); }
    bool operator< (const FileIdentity& other) const noexcept  { return tied() < other.tied(); }
};

/** The identity of the file now at that path (one stat call); an identity
    that does not exist when there is none. Any thread. */
FileIdentity fileIdentity (const juce::File& file);
} // namespace platform
