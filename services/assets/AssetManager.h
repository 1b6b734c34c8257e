#pragma once

#include "model/catalogue/AudioDataWrapper.h"
#include "model/catalogue/FXPack.h"
#include "model/catalogue/FxPacksWrapper.h"
#include "model/catalogue/FxSampleWrapper.h"
#include "model/catalogue/Package.h"
#include "model/catalogue/PackageCatalogue.h"
#include "model/catalogue/PackagesWrapper.h"
#include "model/catalogue/Sample.h"
#include "model/catalogue/SampleShuffle.h"
#include "model/catalogue/TagCollection.h"
#include "model/catalogue/TagsWrapper.h"
#include "services/assets/Alert.h"
#include "services/assets/AssetDownloader.h"
#include "platform/audio/AudioFormats.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class Server;

/** The phases of the asset start-up that AssetManagerDelegate::stateChanged
    reports, with the fraction that goes with each. */
enum class AssetLoadState : int
{
    Checking = 0,           ///< never reported by the manager: the onboarding page's own state
    MissingPackages = 1,    ///< the package, sample or tag document could not be read; 0.0
    NewAssetsAvailable = 2, ///< never reported by the manager: the page asks the user; 0.0
    PreparingDownload = 3,  ///< the download addresses are being requested; 1.0
    Downloading = 4,        ///< files handled / files queued
    Ready = 5               ///< the download ended (queue empty or skipped); validation next; 1.0
};

/**
    What the asset manager reports to the onboarding page. Both calls may
    arrive on any thread: the catalogue worker, the download worker
    (progress) or the message thread; implementations must return at once,
    hand any UI work to the message thread themselves, and never wait for
    the message thread (Skip waits, on the message thread, for a progress
    report in flight to return).
*/
class AssetManagerDelegate
{
public:
    virtual ~AssetManagerDelegate() = default;

    /** A phase (an AssetLoadState as int) and its fraction in 0..1. */
    virtual void stateChanged (int state, double fraction) = 0;

    /** Once per pass, after validation. failedAssets are the samples the
        download could not bring into the store, for whatever reason (an
        error status or no answer, a transfer that broke off or fell silent,
        no address at all, as when the address request failed, or no place
        to write them), then the samples whose stored files validation
        refused and deleted (no sound, or a length the file cannot hold);
        files left queued by Skip are not among them. They are still owned
        by the catalogue. When AssetManager::selectedPackage
        is null at this point, no package survived validation and the editor
        cannot be shown. */
    virtual void assetsReady (std::vector<Sample*> failedAssets) = 0;
};

/**
    The application's view of the downloadable catalogue: the catalogue
    documents, the packages and effect packs they hold, the package the user
    has selected, the tag collections and brands, and the downloader that
    fills the local asset store.

    One pass of the start-up runs: fetchCatalogue (which packs are complete on
    disk, is anything missing), then downloadAssets (missing files, ending in
    downloadsFinished) or downloadsFinished directly, which validates every
    file and keeps only the packages whose files all open as audio.

    packages (of the PackageCatalogue base) points at the package document's list (catalogue order; after
    validation only packages whose files are all valid); selectedPackage is an
    element of that list. Both are null until the catalogue has been read and
    validated. Whoever changes the selection writes selectedPackage; the
    manager keeps no other record of the choice.

    Every store path is the store folder, an optional sub-folder (a package's
    id, "FX_" and an effect pack's id, or none for the sonic logos) and a file
    name from the catalogue. A name that could leave its folder names no file:
    it is never read, written or deleted.

    What else lies in the store: each catalogue check first removes the part
    files that downloads of an earlier run left (a run ended by SIGKILL or
    a crash), in the store's folder and each of its sub-folders. Validation
    removes, from the folder of every package it checks whose record names
    its files (it has samples, each with a file name), every file that no
    package of the catalogue names there (a file's name that is not in the
    catalogue, a partial download, a link). It keeps what a saved project of
    the user may still need: project files (".zelq", ".xzq") and videos
    (".mp4", ".avi"), which a project names by its own path and a user may
    have saved there; the folders of packages this catalogue does not list
    (another account's packages, or one the service withdrew: they come back
    with it), of a package whose record names no files, and of effect packs
    (never validated); the store's own folder, which holds the sonic logos;
    and every sub-folder within a package's folder.

    Every store path is also checked on disk as it is used: a sub-folder that
    is a link (to anywhere) names no file, so nothing is created, written,
    renamed or deleted through it; its package's files count as missing and
    cannot be fetched or validated. Links to single files stay inside the
    store's own folders: they are replaced or removed, never written through.

    One thing at a time: a catalogue check, a download (from downloadAssets
    until its validation has reported), or a validation. A call that would
    start one while another runs is refused: it returns at once, reports
    nothing and changes nothing, and the one running ends as it would have
    (with its own assetsReady). So a second fetchCatalogue during a pass can
    neither free the packages that queued downloads point into nor pull the
    list from under a validation.

    Threads: the phases follow one another, each member written by one thread
    at a time. fetchCatalogue and downloadAssets run on the calling thread (a
    worker of the onboarding page), up to the start of the first file;
    validation runs on the thread that ends the downloads (the message
    thread after the last file or Skip, the caller's thread when nothing was
    queued or downloadsFinished is called directly). packages and
    selectedPackage are then read and written on the message thread.
    completePacks is atomic, the downloader's counts are under its own lock,
    and the current activity under activityLock, so countCompletePacks may be
    called from the delegate on any thread. Destroy the manager on the
    message thread.
*/
class AssetManager : public PackageCatalogue
{
public:
    /** (ok, complete packs, some file is missing). */
    using CatalogueCallback = std::function<void (bool ok, int completePacks, bool needsDownload)>;

    /** Uses the process's Server and shows catalogue problems in alert
        boxes. Creates the store folder when missing. */
    AssetManager();

    /** Uses that service client and sends catalogue problems to alertTarget
        (this manager's own alert when null). Neither is owned. */
    AssetManager (Server* serverToUse, AlertBase* alertTarget);

    /** Stops any download (message thread) and frees the documents. */
    virtual ~AssetManager();

    //==============================================================================
    // Catalogue check, downloads and validation

    /** The catalogue check, on the calling thread, callback included: asks
        the service for the catalogue, builds the five documents and counts
        the packs whose files are all present. A failed request calls back
        (false, 0, false). When the package, sample or tag document cannot be
        read, reports MissingPackages (0.0) to the delegate and does not call
        back. Otherwise calls back (true, completePacks, needsDownload).
        Replaces any earlier catalogue: packages, selectedPackage and the
        other views are reset first. The check is over before the callback
        runs, so the callback may go on with downloadAssets or
        downloadsFinished.

        Returns false, without calling back or changing anything, while
        another check, a download or a validation is in progress (see the
        class comment); true otherwise. */
    bool fetchCatalogue (CatalogueCallback callback);

    /** Reports PreparingDownload, asks the service on the calling thread for
        every pack's download addresses, queues every missing file and starts
        the downloader. A failed address request gives no addresses: nothing
        can be fetched, every sample that was missing is listed as failed,
        and the pass still ends in validation and assetsReady. Refused (does
        nothing) while a check, another download or a validation runs. */
    void downloadAssets();

    /** Validation, on the calling thread: reports Ready, drops every package
        whose files are not all valid, prepares the rest (tags, cover,
        brands, tag colours and order), selects the first remaining package
        (null when none remains), then calls assetsReady with the list (when
        the sample document exists) and the samples whose stored files were
        refused and deleted (each once).

        A package dropped for its record (no samples, no sonic logo) or for
        a refused file is reported as a JsonError alert, "Package : <id> / "
        and its reasons; one dropped only because files are missing (their
        download failed or was skipped) is not: the failure list tells. The pass is over once assetsReady has
        returned. Refused (does nothing) while a check, a download or
        another validation runs: a running download ends in a validation of
        its own. */
    void downloadsFinished (std::vector<Sample*> failedAssets);

    /** The store folder (a copy of assetsFolder). */
    virtual std::string getAssetsFolder() const;

    /** The store folder at its real path (links resolved). */
    juce::File getStoreFolder() const;

    /** The store folder (at its real path), or its sub-folder of that name;
        juce::File() when the name could leave the store or the sub-folder is
        a link. */
    juce::File getAssetFolder (const std::string& subFolder) const;

    /** The store file sub-folder/fileName (no sub-folder when empty), or
        juce::File() when the name is empty, either part could leave its
        folder, or the sub-folder is a link. Every file the manager and its
        downloader create, write, rename or delete is named by this call, made
        just before they touch it. */
    juce::File getAssetFile (const std::string& subFolder, const std::string& fileName) const;

    /** Passes a download fraction to the delegate: Ready when it is exactly
        1.0, else Downloading. Any thread. */
    void reportProgress (double fraction);

    /** Packs complete at the catalogue check plus packs whose queued files
        have all been brought into the store during the download. Any
        thread. */
    int countCompletePacks() const;

    /** Checks one sonic logo, preview or sample file (in the folder of its
        packId when above 0, else the root): a file that opens as sound fills
        in localPath, lengthInSamples and sampleRate and gives true. A file
        that opens in no format, holds no channel or no sample rate, or
        states more samples than its bytes can hold (platform::statedLengthFits)
        is deleted, so the next pass fetches it again; a missing file gives
        false and changes nothing. */
    bool validateAsset (Sample* sample);

    /** After a validated ".flac" file (any letter case), deletes the ".wav"
        file of the same name beside it when there is one. */
    void removeStaleWav (Sample* sample);

    /** Points tagCollections at the tag document, empties every collection
        of the tags no kept package uses, and colours the three collections
        with the smallest ids 0xff4e2bde, 0xff1d9965 and 0xffd66f24. */
    void assignTagColours();

    //==============================================================================
    // Package selection and sample lookup

    /** A new list of the selected package's samples in random order (see
        shuffleSamples); empty when no package is selected. The package's own
        list keeps its order. */
    std::vector<Sample*> getShuffledSamples() const;

    /** The selected package's sample with that id, or null (also when no
        package is selected). Its sonic-logo and preview samples are not among
        its samples and are never found. */
    Sample* findSampleById (int id) const;

    //==============================================================================
    /** The one receiver of the reports; not owned. Set before any phase runs. */
    AssetManagerDelegate* delegate = nullptr;

    std::unique_ptr<AudioDataWrapper> audioDataWrapper;   ///< samples; null before a check reads them
    std::unique_ptr<PackagesWrapper> packagesWrapper;     ///< packages
    std::unique_ptr<TagsWrapper> tagsWrapper;             ///< tag collections
    std::unique_ptr<FxPacksWrapper> fxPacksWrapper;       ///< effect packs
    std::unique_ptr<FxSampleWrapper> fxSampleWrapper;     ///< effect samples

    /** Shows the documents' reports; used unless another target was given. */
    Alert alert;

    /** The store folder ($XDG_DATA_HOME/Velmora/Assets). */
    std::string assetsFolder;

    /** The service client; not owned. */
    Server* server = nullptr;

    /** Fetches the missing files; the onboarding page's Skip cancels it. */
    std::unique_ptr<AssetDownloader> downloader;

    /** The tags of every package that passed validation. */
    std::unordered_set<std::string> usedTags;

    /** Packages and effect packs found complete by the last catalogue check. */
    std::atomic<int> completePacks { 0 };

    /** The effect-pack list; null until a check reads it. Not owned. */
    std::vector<FXPack>* fxPacks = nullptr;

    /** The tag collections by name; null until validation colours them. */
    std::map<std::string, TagCollection>* tagCollections = nullptr;

    /** The brand of every package that passed validation. */
    std::unordered_set<std::string> brands;

private:
    //==============================================================================
    friend class AssetDownloader;

    /** What the manager is doing; one at a time. */
    enum class Activity
    {
        none,
        checking,
        downloading, ///< from downloadAssets until its validation has reported
        validating
    };

    /** What a catalogue check found. */
    struct CheckOutcome
    {
        bool ok = false;       ///< the service answered
        bool readable = false; ///< the package, sample and tag documents were read
        int completePacks = 0;
        bool needsDownload = false;
    };

    /** Moves from one activity to another; false when the manager is not
        doing from. Any thread. */
    bool beginActivity (Activity from, Activity to);
    void endActivity();

    /** The downloader's end of a pass (queue empty or Skip): its validation. */
    void endDownloadPass (std::vector<Sample*> failedAssets);
    void validate (std::vector<Sample*> failedAssets);

    CheckOutcome onCatalogue (bool ok, const juce::String& packagesText, const juce::String& samplesText,
                              const juce::String& tagsText, const juce::String& fxPacksText,
                              const juce::String& fxSamplesText);
    bool assetFileExists (std::string fileName, std::string subFolder);
    void onAssetUrls (bool ok, const juce::String& packagesText, const juce::String& samplesText,
                      const juce::String& fxSamplesText);
    void removeUnusedTags();

    /** What validation found in one sonic logo, preview or sample file. */
    struct AssetCheck
    {
        enum Outcome
        {
            valid,
            missing, ///< no file (or no usable name): nothing was changed
            refused  ///< a file that is no usable sound: it was deleted
        };

        Outcome outcome = missing;
        std::string reason; ///< for a refused file, what is wrong with it
    };

    /** What validation found in one package. */
    struct PackageCheck
    {
        juce::StringArray reasons; ///< what is wrong with its record or its files, one entry each
        bool missing = false;      ///< one of its files is not in the store

        void add (const std::string& reason)   { reasons.add (juce::String::fromUTF8 (reason.c_str())); }
        bool keeps() const noexcept            { return reasons.isEmpty() && ! missing; }
    };

    /** validateAsset, telling a missing file from a refused one. */
    AssetCheck checkAsset (Sample* sample);

    /** Checks every file of the package (not only up to the first that
        fails), deleting each that is no sound, and adds the samples of the
        deleted files to refused. */
    PackageCheck validatePackage (Package& package, std::vector<Sample*>& refused);

    /** The sub-folder (as getAssetFile takes it) and the store file of a
        package's sample, preview or sonic logo, and of its cover. */
    std::pair<std::string, juce::File> storeFileOf (const Sample& sample) const;
    std::pair<std::string, juce::File> coverFileOf (const Package& package) const;

    /** Per sub-folder, the file names that the packages of the list name
        there. */
    std::map<std::string, std::unordered_set<std::string>> namedFiles() const;

    /** Removes the files of the package's folder that named does not hold
        for it, except what a saved project may need (see the class
        comment). Nothing when its record names no files. */
    void removeUnnamedFiles (const Package& package, const std::map<std::string, std::unordered_set<std::string>>& named) const;

    /** Removes the part files in the store's folder and its sub-folders. */
    void removePartFiles() const;

    /** Builds one document; a text the document cannot read gives null and
        one JsonError report. */
    template <typename Document>
    std::unique_ptr<Document> readDocument (const char* what, const juce::String& text);

    /** Merges one address text; a text that cannot be read is reported and
        skipped. */
    void mergeAddresses (const char* what, JsonWrapper* document, const juce::String& text);

    AlertBase* alertTarget = nullptr;

    std::mutex activityLock;
    Activity activity = Activity::none;

    /** Packages that failed validation, kept until the next check so that
        every Sample* handed to assetsReady stays valid. */
    std::vector<Package> droppedPackages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetManager)
};
