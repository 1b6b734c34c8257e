#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <system_error>
#include <thread>

class AudioKernel;

/**
    One video export at a time, on a worker thread that this object owns: the
    music of the kernel's music song written as a temporary WAV, then merged
    with the picture of the source video into the destination (the picture
    copied, the music encoded as AAC).

    Everything the worker needs is copied into a Job before it starts, so the
    user may go on editing the project meanwhile; the music is taken from the
    kernel in one piece (AudioKernel::writeMusicWav). The temporary WAV lies
    in the user's private temporary folder and is removed in every case.

    Threads: construction, start(), the callbacks and destruction on the
    message thread. The worker writes the progress atomic it is given and
    posts onMergeStarted and onFinished to the message thread through a weak
    reference, so nothing reaches a task (or its owner) that is gone.
    Destruction stops a running merge (its progress callback throws, and the
    merge releases everything before the throw passes) and joins the worker;
    onFinished then never runs.
*/
class VideoExportTask
{
public:
    /** What an export works on, copied from the project before it starts. */
    struct Job
    {
        juce::File source;         ///< the project's video
        juce::File destination;    ///< the chosen output file
        int packageId = 0;         ///< for the export report
        int durationSeconds = 0;   ///< for the export report (video length, truncated)
        bool replacesFile = false; ///< a file stood at the destination when the export was asked for
    };

    /** How an export ended. */
    struct Outcome
    {
        bool success = false;
        juce::String message; ///< empty on success

        /** True when the export was refused before anything was written
            (an invalid destination, a missing source, the source as the
            destination): the message says all there is to say. */
        bool refused = false;
        Job job;
    };

    /** The kernel (not owned) must outlive the task. */
    explicit VideoExportTask (AudioKernel& kernel);

    /** Stops and joins a running export; its onFinished never runs. */
    ~VideoExportTask();

    /** Called on the message thread just before the merge begins (the steps
        before it passed). */
    std::function<void()> onMergeStarted;

    /** Called on the message thread once per export started, with its
        outcome, after the temporary WAV is gone. isRunning() is false by
        then. */
    std::function<void (const Outcome&)> onFinished;

    /** Starts an export of job on a new worker. progress (may be null; must
        outlive the task) receives the merge's fraction done, from the
        worker. False, starting nothing, while an export runs. */
    bool start (Job job, std::atomic<double>* progress);

    /** True from start() until onFinished has been called. Message thread. */
    bool isRunning() const noexcept { return running; }

    /** The failure texts of the steps before the merge. */
    static constexpr const char* invalidDestination = "Video destination is invalid...";
    static constexpr const char* audioFailed = "Failed to write audio data...";
    static constexpr const char* sourceMissing = "Source video file doesn't exist anymore...";
    static constexpr const char* sourceIsDestination = "You can't overwrite the source video file...";

    /** The temporary WAV of an export to destination: "temp_", random hex
        digits, "_", the destination's name without extension, ".wav", in
        the user's private temporary folder (an invalid juce::File when that
        folder cannot be made). Message thread (it draws from the shared
        random source). */
    static juce::File temporaryWavFor (const juce::File& destination);

private:
    //==============================================================================
    struct Cancelled
    {
    };

    void run (Job job, juce::File temporary, std::atomic<double>* progress);
    void post (std::function<void (VideoExportTask&)> work);
    void finish (const Outcome& outcome);
    void joinWorker();

    AudioKernel& kernel;
    std::thread worker;
    std::atomic<bool> cancelled{ false };
    bool running = false;
    juce::WeakReference<VideoExportTask> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VideoExportTask)
    JUCE_DECLARE_NON_COPYABLE (VideoExportTask)
};
