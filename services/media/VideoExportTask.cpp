#include "VideoExportTask.h"

#include "model/audio/AudioKernel.h"
#include "platform/files/SameFile.h"
#include "platform/files/UserFolders.h"
#include "services/media/VideoExport.h"

#include <exception>

VideoExportTask::VideoExportTask (AudioKernel& audioKernel)
    : kernel (audioKernel)
{
    // Made here, on the message thread: the worker only copies it.
    self = this;
}

VideoExportTask::~VideoExportTask()
{
    cancelled = true;
    joinWorker();

    // Work posted by the worker finds the reference cleared from here on.
    masterReference.clear();
}

bool VideoExportTask::start (Job job, std::atomic<double>* progress)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (running)
        return false;

    // The previous worker posted its outcome as its last act; it has ended
    // or is about to.
    joinWorker();

    cancelled = false;
    running = true;

    // Named here: the random source is not the worker's to share.
    auto temporary = job.destination.getFileName().isEmpty() ? juce::File() : temporaryWavFor (job.destination);

    try
    {
        worker = std::thread ([this, job = std::move (job), temporary, progress]
                              { run (job, temporary, progress); });
    }
    catch (const std::system_error&)
    {
        running = false;
        throw;
    }

    return true;
}

juce::File VideoExportTask::temporaryWavFor (const juce::File& destination)
{
    const auto folder = platform::privateTemporaryFolder();

    if (folder == juce::File())
        return {};

    const auto hex = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    return folder.getChildFile ("temp_" + hex + "_" + destination.getFileNameWithoutExtension() + ".wav")
        .getNonexistentSibling (false);
}

void VideoExportTask::run (Job job, juce::File temporary, std::atomic<double>* progress)
{
    Outcome outcome;
    outcome.job = job;
    bool temporaryMade = false;

    const auto fail = [&outcome] (const char* message)
    {
        outcome.success = false;
        outcome.message = message;
    };

    const auto refuse = [&outcome, &fail] (const char* message)
    {
        fail (message);
        outcome.refused = true;
    };

    try
    {
        if (job.destination.getFileName().isEmpty())
        {
            refuse (invalidDestination);
        }
        else
        {
            // An earlier file at the destination stays until the merge has
            // written the new one completely and replaces it in one step: a
            // failed export (a full disk, a cancel) leaves it as it was.
            temporaryMade = temporary != juce::File();

            if (! temporaryMade || ! kernel.writeMusicWav (temporary))
                fail (audioFailed);
            else if (! platform::fileExists (job.source))
                refuse (sourceMissing);
            else if (platform::isSameFile (job.destination, job.source))
                refuse (sourceIsDestination);
            else
            {
                post ([] (VideoExportTask& task)
                      {
                    if (task.onMergeStarted != nullptr)
                        task.onMergeStarted(); });

                const auto result = mergeVideoAndAudio (job.source.getFullPathName().toRawUTF8(),
                                                        temporary.getFullPathName().toRawUTF8(),
                                                        job.destination.getFullPathName().toRawUTF8(),
                                                        [this, progress] (double fraction)
                                                        {
                                                            if (cancelled)
                                                                throw Cancelled{};

                                                            if (progress != nullptr)
                                                                progress->store (fraction);
                                                        });

                outcome.success = result.success;
                outcome.message = juce::String::fromUTF8 (result.message.c_str());
            }
        }
    }
    catch (const Cancelled&)
    {
        outcome.success = false;
        outcome.message = "Export cancelled";
    }
    catch (const std::exception& e)
    {
        outcome.success = false;
        outcome.message = juce::String::fromUTF8 (e.what());
    }

    if (temporaryMade)
        temporary.deleteFile();

    post ([outcome] (VideoExportTask& task)
          { task.finish (outcome); });
}

void VideoExportTask::post (std::function<void (VideoExportTask&)> work)
{
    // The worker copies the reference (an atomic count); it is read on the
    // message thread only.
    juce::MessageManager::callAsync ([reference = self, work = std::move (work)]
                                     {
        if (auto* task = reference.get())
            work (*task); });
}

void VideoExportTask::finish (const Outcome& outcome)
{
    running = false;
    joinWorker();

    if (onFinished != nullptr)
        onFinished (outcome);
}

void VideoExportTask::joinWorker()
{
    if (worker.joinable())
        worker.join();
}
