#pragma once

#include "model/project/Score.h"

/**
    The rules by which the arranger fills one ScorePart: how its loop and event
    counts are drawn and which samples it admits as its theme, its loops and
    its events.

    A part holds at most one bass line and one melody (its theme counted), at
    most loopCount / 2 drum loops, no two loops sharing an instrument tag (the
    theme not counted), and at most one event of each kind. A "Build Down"
    part takes no drums or bass line. The part that starts at 0 takes only
    risers and fills as events, the last part only crashes, and a "Sonic Logo"
    part only the sonic signature, which no other part takes. When both the
    part and the sample have part names, the part's name must be among the
    sample's.

    Message thread only: drawing counts uses the arranger's random sequence
    (crtRand) and writes the drawn values into the section-type table.
*/

/** A new, empty part for the section: the section copied, then resetPart
    (so a "Climax" part consumes one random value for its loop count). */
ScorePart makeScorePart (const Section& section);

/** Empties the part (no theme, no loops, no events, no name) and draws its
    counts anew with redrawCounts. */
void resetPart (ScorePart& part);

/** Redraws the loop range, then the event range, of the part's section type
    in the section-type table, and copies the two values into loopCount and
    eventCount. Only a range whose min is below its max draws a value. A type
    outside the table gives counts of 0. */
void redrawCounts (ScorePart& part);

/** True when the part may take the sample by the rules above. Whether the
    part still has room is isFull's matter; the section's usesTheme flag
    plays no part. A sample whose sampleType is not loop counts as an event. */
bool admits (const ScorePart& part, const Sample& sample);

/** Makes the sample the part's theme when the part has none yet and admits
    it; returns whether it did. */
bool trySetTheme (ScorePart& part, Sample& sample);

/** False when the part is full or does not admit the sample. Otherwise true,
    and the sample is appended to loopList (a loop) or eventList (anything
    else) when that list is still below its count. */
bool tryAdd (ScorePart& part, Sample& sample);

/** loopList holds at least loopCount and eventList at least eventCount
    samples. */
bool isFull (const ScorePart& part);

/** The part's start (its section's order key) is exactly 0. */
bool startsAtZero (const ScorePart& part);
