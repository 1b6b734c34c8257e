#pragma once

#include "model/project/ProjectDataController.h"

#include <string>
#include <vector>

/** Remembers every dirtyChanged call, in order. */
class RecordingProjectDelegate final : public ProjectDataControllerDelegate
{
public:
    void dirtyChanged (bool dirty) override   { calls.push_back (dirty); }

    std::vector<bool> calls;
};

/** The video URL of the stored project below: a name that is not ASCII. */
inline const std::string goldenVideoUrl = "file:///home/user/Vid%C3%A9o%20%C3%A9t%C3%A9.mp4";

/**
    A project file exactly as this program writes it, for the samples of
    FakeCatalogue: package 7 with three sections, a score that uses the
    sonic logo (id 500), gains that print with many digits, and two
    snapshots, the first of package 9 (its sonic logo is id 900) with a
    name that is not ASCII.
*/
inline std::string goldenProjectText (const std::string& videoUrl = goldenVideoUrl)
{
    return R"({"packageId":7,"score":{"events":[{"audioFileId":1,"fadeOutTime":"","length":"1.3","start":""},)"
           R"({"audioFileId":500,"fadeOutTime":"","length":"1.0","start":"10.2"}],)"
           R"("parts":[{"currentPartName":"A","eventCount":1,"eventList":[12],"loopCount":3,"loopList":[1,2],"theme":3},)"
           R"({"currentPartName":"B","eventCount":2,"eventList":[12,500],"loopCount":5,"loopList":[2],"theme":-1}]},)"
           R"("scoreTrackSettings":{"gain":-0.10000000149011612},"sections":[)"
           R"({"timeMarker":{"scoreTime":"","type":"Start","usesTheme":false}},)"
           R"({"timeMarker":{"scoreTime":"2.0","type":"Climax","usesTheme":true}},)"
           R"({"timeMarker":{"scoreTime":"10.2","type":"Sonic Logo","usesTheme":false}}],)"
           R"("snapshots":[{"color":"f102030","event":"Reshuffle","projectData":{"packageId":9,"score":{"events":[)"
           R"({"audioFileId":41,"fadeOutTime":"","length":"2.0","start":"1.0"}],)"
           R"("parts":[{"currentPartName":"X","eventCount":1,"eventList":[900],"loopCount":3,"loopList":[40,1],"theme":-1}]},)"
           R"("scoreTrackSettings":{"gain":-3.5},"sections":[{"timeMarker":{"scoreTime":"","type":"Start","usesTheme":false}}],)"
           R"("sourceTrackSettings":{"gain":-60.0},"videoUrl":")" + videoUrl + R"("},)"
           R"("snapshotName":"Première prise ✓","timestamp":1780000000123},)"
           R"({"color":"ff00ff00","event":"VolumeChange","projectData":{"packageId":7,"score":{"events":null,"parts":null},)"
           R"("scoreTrackSettings":{"gain":0.0},"sections":null,"sourceTrackSettings":{"gain":-6.0},"videoUrl":""},)"
           R"("snapshotName":"Zweite","timestamp":1780000000999}],)"
           R"("sourceTrackSettings":{"gain":-60.0},"videoUrl":")" + videoUrl + R"("})";
}
