#pragma once

#include <string>
#include <vector>

/** The six section types, in table order. Sections and parts store one as
    their type; a value outside 0 ... 5 names no entry of the table. */
enum ScorePartType : int
{
    Start = 0,
    BuildUp = 1,
    Climax = 2,
    BuildDown = 3,
    SonicLogo = 4,
    Silence = 5
};

/** A count chosen at random between two bounds, both included. */
struct CountRange
{
    /** Sets the bounds and draws value (see redraw). */
    CountRange (int minimum, int maximum);

    /** value = min + crtRand() % (max - min + 1) when min < max, else min.
        Consumes one value of the arranger's sequence only in the first case. */
    void redraw();

    int min = 0;
    int max = 0;
    int value = 0;
};

/** One row of the section-type table: the type's display and JSON name and
    the number of loops and events a part of that type receives. */
struct ScorePartTypeInfo
{
    /** Builds its own ranges from the bounds of the given ones, each drawn
        anew; the values of the arguments are not copied. */
    ScorePartTypeInfo (std::string name, const CountRange& loops, const CountRange& events);

    std::string name;
    CountRange loops;
    CountRange events;
};

/** The section-type table, indexed by ScorePartType. Built once at start-up;
    its entries live for the whole run. The arranger redraws the counts of
    these entries (message thread only); everyone else only reads names. */
extern const std::vector<ScorePartTypeInfo*> scorePartTypes;

/** Index of the entry whose name equals the text exactly; 0 ("Start") when
    none does, the empty text included. */
int scorePartTypeIndex (const std::string& name);

/** The entry's name, or the empty text for a type outside the table. */
std::string scorePartTypeName (int type);

/** The entry, or nullptr for a type outside the table. */
ScorePartTypeInfo* scorePartTypeInfo (int type);

/** The most loops, and the most events, that the table gives a part of any
    type: no part of a score holds more. */
int largestLoopCount();
int largestEventCount();
