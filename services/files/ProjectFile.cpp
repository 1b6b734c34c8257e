/*
 * Saves and opens projects as JSON text with a bounded size. Saving dumps the controller to text,
 * replaces the file, and then updates the dirty flag and recent list. Opening reads, parses and
 * checks everything into local values first, and changes the controller and settings in its last
 * steps. retrieveVideo() joins the two halves: it patches the document that openProject() handed
 * back, writes it, and opens the file again.
 */
#include "ProjectFile.h"

#include "model/project/JsonReading.h"
#include "model/project/ProjectLimits.h"
#include "model/project/ProjectDataController.h"
#include "platform/files/FileReplacement.h"
#include "services/files/AppSettings.h"

#include <stdexcept>
#include <utility>

namespace
{
ProjectOpenResult failure (ProjectOpenStatus status, juce::String error)
{
    return { status, {}, std::move (error) };
}

bool startsWithUtf16Mark (const juce::MemoryBlock& data)
{
    // An empty or one-byte file can't hold the mark, and reading data[1] would run past its end.
    if (data.getSize() < 2)
        return false;

    const auto first = static_cast<juce::uint8> (data[0]);
    const auto second = static_cast<juce::uint8> (data[1]);
    return (first == 0xff && second == 0xfe) || (first == 0xfe && second == 0xff);
}
} // namespace

juce::File localFileOf (const juce::URL& url)
{
    // Callers compare the result with juce::File() to turn away URLs that are not local.
    return url.isLocalFile() ? url.getLocalFile() : juce::File();
}

std::optional<nlohmann::json> parseProjectText (const juce::MemoryBlock& fileContent, juce::String* error)
{
    // UTF-8 goes to the parser as it is (the parser skips a byte-order mark
    // and refuses malformed UTF-8); UTF-16 is converted first.
    const auto text = startsWithUtf16Mark (fileContent)
                          ? juce::String::createStringFromData (fileContent.getData(), static_cast<int> (fileContent.getSize())).toStdString()
                          : std::string (static_cast<const char*> (fileContent.getData()), fileContent.getSize());

    try
    {
        return parseJsonWithDepthLimit (text);
    }
    catch (const nlohmann::json::exception& e)
    {
        if (error != nullptr)
            *error = e.what();
    }

    return std::nullopt;
}

bool writeProjectText (const juce::File& target, const std::string& text)
{
    // A file that would not open again is not written.
    if (static_cast<int64_t> (text.size()) > maximumProjectFileBytes)
        return false;

    if (target == juce::File() || ! target.getParentDirectory().createDirectory())
        return false;

    FileReplacement replacement (target);

    if (! replacement.isReady())
        return false;

    {
        // The inner block closes the stream before commit(); an early return inside it leaves
        // without committing.
        juce::FileOutputStream out (replacement.getTemporaryFile(), 16384);

        if (! out.openedOk() || ! out.write (text.data(), text.size()))
            return false;

        // A compact dump holds no line feed, so there is nothing to turn into
        // CR LF. flush() also syncs the file to the disk.
        out.flush();

        // Checked after flush(), because a buffered write can report success and still fail once
        // the bytes go to the disk.
        if (out.getStatus().failed())
            return false;
    }

    return replacement.commit (static_cast<juce::int64> (text.size()));
}

//==============================================================================
bool saveProject (const juce::URL& target, ProjectDataController& controller, AppSettings& settings)
{
    const auto file = localFileOf (target);

    if (file == juce::File() || file.isDirectory())
        return false;

    std::string text;

    try
    {
        text = controller.toJson().dump();
    }
    catch (const nlohmann::json::exception&)
    {
        return false; // a text that is not UTF-8 cannot be stored
    }

    if (! writeProjectText (file, text))
        return false;

    controller.setDirty (false);
    settings.addRecentProject (target);
    return true;
}

ProjectOpenResult openProject (const juce::URL& projectUrl, ProjectDataController& controller, AppSettings& settings)
{
    const auto file = localFileOf (projectUrl);

    if (file == juce::File() || ! file.existsAsFile())
        return failure (ProjectOpenStatus::fileMissing, "No project file at " + projectUrl.toString (false));

    // Never more than a project can be, one byte past it to tell: a large
    // file, or one that never ends (a device), is not read whole.
    juce::MemoryBlock content;
    juce::FileInputStream in (file);

    // A file of exactly the limit gives that many bytes and passes the size test below; a longer
    // one gives one more and is refused.
    if (in.openedOk())
        in.readIntoMemoryBlock (content, static_cast<ssize_t> (maximumProjectFileBytes + 1));

    if (! in.openedOk() || in.getStatus().failed())
        return failure (ProjectOpenStatus::unreadable, "Cannot read " + file.getFullPathName());

    if (static_cast<int64_t> (content.getSize()) > maximumProjectFileBytes)
        return failure (ProjectOpenStatus::unreadable, file.getFullPathName() + " is larger than a project can be");

    juce::String error;
    auto document = parseProjectText (content, &error);

    if (! document.has_value())
        return failure (ProjectOpenStatus::unreadable, error);

    std::optional<ProjectDataController::Document> reading;

    try
    {
        reading.emplace (controller.readDocument (*document));
    }
    catch (const nlohmann::json::exception& e)
    {
        return failure (ProjectOpenStatus::unreadable, e.what());
    }
    catch (const std::invalid_argument& e)
    {
        return failure (ProjectOpenStatus::unreadable, e.what());
    }
    catch (const std::out_of_range& e)
    {
        return failure (ProjectOpenStatus::unreadable, e.what());
    }

    const auto video = localFileOf (reading->project.videoUrl);

    // The only failure here that hands the parsed document back; failure() leaves it null. The URL
    // in the message comes from reading, so moving the document does not disturb it.
    if (video == juce::File() || ! video.existsAsFile())
        return { ProjectOpenStatus::videoMissing, std::move (*document), "No video at " + reading->project.videoUrl.toString (false) };

    // Nothing after this point returns a failure. Clearing comes before replaceDocument(), as the
    // other order would wipe what was just put in place.
    controller.clear();
    settings.addRecentProject (projectUrl);
    controller.replaceDocument (std::move (*reading));
    return { ProjectOpenStatus::opened, {}, {} };
}

bool shouldAskToSaveChanges (const ProjectDataController& controller)
{
    // A single entry gives false even when dirty; with two or more the dirty flag decides, which a
    // successful saveProject() clears.
    return controller.getHistory().size() >= 2 && controller.isDirty();
}

ProjectOpenResult retrieveVideo (const nlohmann::json& document, const juce::URL& projectUrl, const juce::URL& videoUrl,
                                 ProjectDataController& controller, AppSettings& settings)
{
    const auto videoText = videoUrl.toString (false);

    if (videoText.isEmpty())
        return failure (ProjectOpenStatus::nothingDone, {});

    // Setting a key on a null value would quietly turn it into an object holding just that key,
    // and on an array it would throw outside the try block below.
    if (! document.is_object())
        return failure (ProjectOpenStatus::unreadable, "The kept document is not a project");

    auto updated = document;
    updated["videoUrl"] = videoText.toStdString();

    std::string text;

    try
    {
        text = updated.dump();
    }
    catch (const nlohmann::json::exception& e)
    {
        return failure (ProjectOpenStatus::notRewritten, e.what());
    }

    // A project URL that is not local ends here too, since writeProjectText() refuses its empty
    // file.
    if (! writeProjectText (localFileOf (projectUrl), text))
        return failure (ProjectOpenStatus::notRewritten, "Cannot write " + projectUrl.toString (false));

    // The file already names the new video by now. If that one is missing too, the result is
    // videoMissing again, with the updated document for another try.
    return openProject (projectUrl, controller, settings);
}
