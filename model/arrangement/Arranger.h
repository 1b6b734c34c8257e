#pragma once

#include "model/project/Score.h"
#include "model/arrangement/ScorePartTypes.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct Sample;
class Package;

/**
    Fills the parts of a Score from a package's samples and lays their samples
    out as timed events in musical time.

    The arranger keeps one ScorePart per section. Each part gets a part name,
    a theme, and as many loops and events as its section type asks for, each
    admitted by the rules of ScorePartRules.h. layoutEvents then turns the
    parts into the score's ScoreEvents: loops fill their part (cut at a
    transient when the part is not a whole number of loop lengths), risers and
    fills end where the next part begins, a phrase starts on a random beat of
    its part, and everything else starts with its part.

    Random choices (a "Climax" loop count, a part name when reshuffling, a
    phrase's start) draw from crtRand(); the candidate samples are put into a
    random order by the shuffle (a fresh std::mt19937 per call in the program;
    tests may give their own).

    Owned by a Song, which makes a new one for every full generation. It edits
    the Score it is given in place and never owns it. Message thread only.
*/
class Arranger final
{
public:
    /** Puts a list of candidate samples into a random order, in place. */
    using Shuffle = std::function<void (std::vector<Sample*>&)>;

    /** An arranger for the score (not owned; must outlive the arranger) at a
        tempo in beats per minute and a music length in seconds. */
    Arranger (Score* scoreToArrange, double beatsPerMinute, double durationInSeconds);

    /** The music length in seconds, used by the next layout. */
    void setDuration (double seconds);

    /** Replaces the shuffle of candidate samples. The default is
        shuffleSamples. */
    void setShuffle (Shuffle newShuffle);

    //==============================================================================
    /** When rebuild is set: drops every part, makes one part per section (in
        the given order, counts drawn), fills each in that order and lays out
        the events. Otherwise does nothing: the parts and events stay. */
    void regenerate (std::vector<Sample*> samples, std::vector<Section> sections, bool rebuild, bool reshuffle);

    /** Brings the parts in line with edited sections, matching by section id:
        a part whose id is still there takes the section's new copy and keeps
        its contents (even when the type changed); a section without a part
        gets a new part, filled with reshuffling on before it joins the list;
        parts of vanished ids are dropped. The parts are then sorted by start
        (equal starts keep their order) and only the last is marked isLast.
        Does not lay out the events. */
    void updateFromSections (std::vector<Sample*> samples, std::vector<Section> sections);

    /** Fills the part at index again, with reshuffling on.
        @throws std::out_of_range "invalid vector subscript" for an index
                outside the parts */
    void reshufflePart (std::vector<Sample*> samples, int index);

    /** Fills one part from the candidate samples: chooses its name, its theme
        (not for "Sonic Logo") and its loops and events. When the part already
        held loops, fills again (up to 10 trials in all) while the new first
        loop is one of the old loops and the loop list has its old length. A
        part that is not (yet) in the score counts as coming after the last
        one. */
    void fillPart (ScorePart& part, std::vector<Sample*> samples, bool reshuffle);

    /** The first part whose start equals the time's order key exactly, or
        nullptr. */
    ScorePart* findPartAt (const ScoreTime& time);

    //==============================================================================
    /** Rebuilds the score's events from its parts and puts the read cursor
        back to the first event. Places nothing when the tempo is not a
        positive number. */
    void layoutEvents();

    /** The event at the read cursor, which then moves on; nullptr once every
        event has been read. */
    ScoreEvent* nextEvent();

    //==============================================================================
    double bpm = 0.0;          ///< beats per minute: the package's tempo
    double duration = 0.0;     ///< length of the music in seconds
    Score* score = nullptr;    ///< not owned
    int eventCursor = 0;       ///< index of the event nextEvent returns

private:
    //==============================================================================
    static void chooseName (ScorePart& part, const std::vector<std::string>& names, bool reshuffle,
                            const ScorePart* previous, const ScorePart* next);
    static void chooseTheme (ScorePart& part, std::vector<Sample*>& candidates);
    static void fillLists (ScorePart& part, const std::vector<Sample*>& candidates);
    void layoutPart (std::size_t partIndex, double endOfMusic);

    Shuffle shuffle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arranger)
};

//==============================================================================
/** Orders loops whose loopType is bassLine before every other sample. */
bool bassLineFirst (const Sample* a, const Sample* b);

/** Orders samples with the instrument tag "kick" before every other sample. */
bool kickFirst (const Sample* a, const Sample* b);

/** True when a starts before b (the order keys of their sections' starts). */
bool compareScorePartsByStart (const ScorePart& a, const ScorePart& b);

/** a + crtRand() % (b - a + 1) when a < b; otherwise a, without a draw. */
int randomInt (int a, int b);

//==============================================================================
/** The candidate part names of a section of the given type, from the
    distinct part names of the package's samples (allNames, in order of first
    appearance) and the package's intro and climax name lists:
    - "Start" and "Build Down" take introParts, "Climax" takes climaxParts,
      when that list is not empty;
    - otherwise, when allNames holds at least 4 names and climaxParts is not
      empty, the names of allNames that are in neither list;
    - otherwise allNames itself (which may be empty). */
std::vector<std::string> candidatePartNames (ScorePartType type,
                                             const std::vector<std::string>& allNames,
                                             const std::vector<std::string>& introParts,
                                             const std::vector<std::string>& climaxParts);

/** Sets the section's partNames to its candidate part names for the package
    (see candidatePartNames; the names come from collectSamples, so the
    sonic-logo sample is marked as collectSamples marks it). */
void assignCandidatePartNames (Package& package, Section& section);

/** The samples a generation or a reshuffle chooses from: the package's
    samples, then its sonic-logo sample when it has one. The sonic-logo
    sample is marked in place as an event of the sonicSignature kind, and
    stays so. */
std::vector<Sample*> collectSamples (Package& package);
