#pragma once

#include <cstddef>
#include <cstdint>

/*  The bounds of a project document, in one place. Each lies far beyond what
    anyone makes with the editor, and the editor itself never goes past one,
    so every file this program writes opens again; a file that goes past one
    is refused as unreadable ("Couldn't load the file!").

    Everything else a project file holds is bounded by what this program
    writes (see the readers: readProjectJson, scoreFromJson, sectionFromJson,
    HistoryAction::fromJson, ProjectDataController::readDocument):
    - integers (package, sample ids) lie in the int range, timestamps in the
      64-bit range;
    - a part's counts and lists hold at most the loops and events that the
      section-type table gives any type (largestLoopCount,
      largestEventCount), and the score at most as many events for each
      section as the layout can place for one part (its loops, its events
      and its theme);
    - gains are brought into TrackSettings' range (-60 ... 0 dB);
    - a section type name outside the table reads as "Start".
*/

/** The largest project file read or saved, in bytes. A project of twenty
    sections with a hundred snapshots of it takes under 2 MB. Reading one
    takes about ten times its size while it is parsed, up to forty times for
    a text of nothing but empty objects. */
constexpr int64_t maximumProjectFileBytes = int64_t { 8 } << 20;

/** The most snapshots a project keeps: they are named one by one by hand,
    and each holds a whole copy of the document. The editor takes no more. */
constexpr size_t maximumSnapshots = 1000;

/** The most sections of one document: one for every bar of a half-hour
    video at 120 bpm, where a project's sections are its musical ones (a
    start, build-ups, climaxes), tens at most. The editor adds none beyond
    it. */
constexpr size_t maximumSections = 1000;

/** The farthest a musical time of a project may lie from 0, in beats:
    2^24 beats are more than three months of music at 120 bpm. Within it,
    times and their sums stay exact in double precision. */
constexpr double maximumScoreBeats = 16777216.0;
