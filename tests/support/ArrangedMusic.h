#pragma once

#include "model/audio/AudioKernel.h"
#include "model/catalogue/Package.h"
#include "model/catalogue/Sample.h"
#include "model/project/ProjectData.h"
#include "services/assets/AssetManager.h"

#include <memory>
#include <string>
#include <vector>

/**
    An audio kernel whose music song is made from a project with the
    arrangement a test wrote by hand into its score (parts, themes, loops,
    events), as the editor's views find it after a render: a package at
    120 bpm selected in an asset manager, sample records by name. No files.
    Message thread (the test's thread).
*/
struct ArrangedMusic
{
    ArrangedMusic()
    {
        package.tempo = 120;
        assets.selectedPackage = &package;
    }

    /** Makes the music song over `seconds` from the project. Its score's
        parts stay as the test wrote them: a silent event tells the song
        that the project is already arranged. */
    void makeMusic (ProjectData& project, double seconds)
    {
        if (project.score.events.empty())
            project.score.events.emplace_back();

        kernel.generateSong (&assets, seconds, project, 0);
    }

    /** A sample record of that name, kept alive with the music. */
    Sample* sample (const std::string& name)
    {
        samples.push_back (std::make_unique<Sample> (name));
        return samples.back().get();
    }

    AudioKernel kernel;
    AssetManager assets;
    Package package;
    std::vector<std::unique_ptr<Sample>> samples;
};
