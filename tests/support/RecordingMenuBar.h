/*
 * Puts a record in place of the menu bar's operations: their overrides add a line to calls, and
 * saveProjectAs alone then carries on with real work. A test sets the public fields, runs a
 * command and compares calls with operationOf, which gives the expected line for a command id.
 */
#pragma once

#include "app/commands/MenuBar.h"
#include "services/files/ProjectFile.h"

#include <map>

/** A menu bar whose operations only say that they ran. */
class RecordingMenuBar final : public MenuBar
{
public:
    RecordingMenuBar (UserAccount* account, AppSettings* appSettings)
        : MenuBar (account, appSettings)
        , settings (appSettings)
    {
    }

    juce::StringArray calls;
    /* What saveProject returns. False plays a failed save; the call is recorded either way. */
    bool saveSucceeds = true;
    juce::URL videoUrl;

    /** The operation each command runs, as recorded; empty for the
        commands handled by the menu bar itself (open dialog, web pages). */
    static juce::String operationOf (int commandId)
    {
        /* The texts must match what the overrides add, letter for letter: 15 gives "openVolume 1",
           just what openVolume (1) records. Ids 3 and 4 share one operation, and an id with no
           entry, such as 2, ends in the empty string. */
        static const std::map<int, const char*> operations{
            { 1, "newProject" },
            { 3, "saveProjectAs" },
            { 4, "saveProjectAs" },
            { 5, "quit" },
            { 6, "undo" },
            { 7, "redo" },
            { 8, "addSection" },
            { 9, "removeSection" },
            { 10, "reshuffleSection" },
            { 11, "toggleBrandMelody" },
            { 12, "importVideo" },
            { 13, "selectVevirAzidavav" },
            { 14, "openVolume 0" },
            { 15, "openVolume 1" },
            { 16, "playPause" },
            { 17, "stop" },
            { 18, "showExportPopUp" },
            { 19, "exportVideo" },
            { 20, "exportAudio" },
            { 21, "openSnapshots" },
            { 22, "openHistory" },
            { 23, "takeSnapshot" },
        };

        const auto found = operations.find (commandId);
        return found != operations.end() ? juce::String (found->second) : juce::String();
    }

    /* Sets the inherited URL directly, so the change leaves no line in calls. */
    void setCurrentProject (const juce::URL& url) { currentProjectUrl = juce::URL (url); }

    bool saveProject (const juce::URL& url) override
    {
        calls.add ("saveProject " + localFileOf (url).getFullPathName());
        return saveSucceeds;
    }

    void requestOpenProject (const juce::URL& url) override { calls.add ("requestOpenProject " + url.toString (true)); }

    /* Hands videoUrl and the callback on to saveWithDialog after recording. The callback is moved
       from there, so nothing after that call may use it. */
    void saveProjectAs (SaveCallback callback, bool makeCurrent) override
    {
        calls.add ("saveProjectAs");
        saveWithDialog (videoUrl, std::move (callback), makeCurrent);
    }

    void undo() override { calls.add ("undo"); }
    void redo() override { calls.add ("redo"); }
    void quit() override { calls.add ("quit"); }
    void newProject() override { calls.add ("newProject"); }
    void showExportPopUp() override { calls.add ("showExportPopUp"); }
    void exportAudio() override { calls.add ("exportAudio"); }
    void exportVideo() override { calls.add ("exportVideo"); }
    void dismissPopUp() override { calls.add ("dismissPopUp"); }
    void addSection() override { calls.add ("addSection"); }
    void removeSection() override { calls.add ("removeSection"); }
    void reshuffleSection() override { calls.add ("reshuffleSection"); }
    void toggleBrandMelody() override { calls.add ("toggleBrandMelody"); }
    void importVideo() override { calls.add ("importVideo"); }
    void selectVevirAzidavav() override { calls.add ("selectVevirAzidavav"); }
    void openSnapshots() override { calls.add ("openSnapshots"); }
    void openHistory() override { calls.add ("openHistory"); }
    void takeSnapshot() override { calls.add ("takeSnapshot"); }
    void openVolume (int track) override { calls.add ("openVolume " + juce::String (track)); }
    void playPause() override { calls.add ("playPause"); }
    void stop() override { calls.add ("stop"); }
    AppSettings* getSettings() override { return settings; }

private:
    /* The same pointer the base class was given, kept for getSettings. Not owned, so the settings
       must outlive the menu bar. */
    AppSettings* settings;
};
