/*
 * Defines the tables that translate catalogue texts into enumerators. Sample reading searches the
 * first three and raises an alert on a miss, while lookUpName gives 0 silently. The maps are
 * filled during program start-up, so initialisers of globals in other source files cannot count on
 * them being ready.
 */
#include "NameTables.h"

// No table has a row for "unknown", so that text counts as a miss like any unlisted one.
const std::map<std::string, SampleType> sampleTypeNames {
    { "loop", SampleType::loop },
    { "event", SampleType::event },
};

const std::map<std::string, LoopType> loopTypeNames {
    { "drums", LoopType::drums },
    { "bassLine", LoopType::bassLine },
    { "chords", LoopType::chords },
    { "melody", LoopType::melody },
};

const std::map<std::string, EventType> eventTypeNames {
    { "crash", EventType::crash },
    { "riser", EventType::riser },
    { "fill", EventType::fill },
    { "phrase", EventType::phrase },
    { "sonicSignature", EventType::sonicSignature },
};

// An enumerator added to InstrumentType needs its row here too, or its text is looked up as
// unknown.
const std::map<std::string, InstrumentType> instrumentTypeNames {
    { "kick", InstrumentType::kick },
    { "snare", InstrumentType::snare },
    { "clap", InstrumentType::clap },
    { "tom", InstrumentType::tom },
    { "hat", InstrumentType::hat },
    { "cymbal", InstrumentType::cymbal },
    { "percussion", InstrumentType::percussion },
    { "drumKit", InstrumentType::drumKit },
    { "drumMachine", InstrumentType::drumMachine },
    { "timpani", InstrumentType::timpani },
    { "bass", InstrumentType::bass },
    { "guitar", InstrumentType::guitar },
    { "synth", InstrumentType::synth },
    { "piano", InstrumentType::piano },
    { "strings", InstrumentType::strings },
    { "woodwinds", InstrumentType::woodwinds },
    { "fx", InstrumentType::fx },
    { "oud", InstrumentType::oud },
    { "ney", InstrumentType::ney },
};
