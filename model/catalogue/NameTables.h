#pragma once

#include <map>
#include <string>

/** Kinds of catalogue sample, from the catalogue's "type" text. */
enum class SampleType : int { unknown = 0, loop = 1, event = 2 };

/** Kinds of loop, from a loop's "subType" text. */
enum class LoopType : int { unknown = 0, drums = 1, bassLine = 2, chords = 3, melody = 4 };

/** Kinds of event, from an event's "subType" text. */
enum class EventType : int { unknown = 0, crash = 1, riser = 2, fill = 3, phrase = 4, sonicSignature = 5 };

/** Instrument tags. The catalogue's tags are kept and compared as text; the
    numbers are here for completeness of the table. */
enum class InstrumentType : int
{
    unknown = 0,
    kick, snare, clap, tom, hat, cymbal, percussion, drumKit, drumMachine, timpani,
    bass, guitar, synth, piano, strings, woodwinds, fx, oud, ney
};

/** Catalogue texts to numbers, keyed by exact, case-sensitive text. */
extern const std::map<std::string, SampleType> sampleTypeNames;
extern const std::map<std::string, LoopType> loopTypeNames;
extern const std::map<std::string, EventType> eventTypeNames;
extern const std::map<std::string, InstrumentType> instrumentTypeNames;

/** The number for a text, or the table's 0 (unknown) for a text not in it. */
template <typename Enum>
Enum lookUpName (const std::map<std::string, Enum>& table, const std::string& text)
{
    const auto found = table.find (text);
    return found != table.end() ? found->second : Enum {};
}
