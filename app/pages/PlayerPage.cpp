#include "PlayerPage.h"

#include "model/audio/AudioKernel.h"
#include "model/project/ProjectDataController.h"
#include "services/assets/AssetManager.h"
#include "services/files/ProjectFile.h"
#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

PlayerPage::PlayerPage (PlayerPageDelegate* delegateToUse,
                        AssetManager* assetManagerToUse,
                        AudioKernel* audioKernelToUse,
                        ProjectDataController* projectDataControllerToUse,
                        Server* serverToUse,
                        AppSettings* settingsToUse,
                        UserAccount* userAccountToUse)
    : Page (assetManagerToUse, audioKernelToUse)
    , delegate (delegateToUse)
    , projectDataController (projectDataControllerToUse)
    , server (serverToUse)
    , settings (settingsToUse)
    , userAccount (userAccountToUse)
{
    packageName.setFont (getAppFont (2));
    packageName.setJustificationType (juce::Justification::centred);
    packageName.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (packageName);
}

PlayerPage::~PlayerPage() = default;

void PlayerPage::showPackageName()
{
    const auto* package = assetManager != nullptr ? assetManager->selectedPackage : nullptr;
    packageName.setText (package != nullptr ? juce::String (package->name) : juce::String(), juce::dontSendNotification);
}

void PlayerPage::loadProjectVideo (bool isProjectLoad, bool recordHistory)
{
    const auto videoUrl = projectDataController->getVideoUrl();
    const auto videoFile = localFileOf (videoUrl);

    if (! videoUrl.isEmpty() && ! videoFile.existsAsFile())
        return;

    loadedVideo = videoUrl.toString (true);

    if (! recordHistory)
        return;

    if (isProjectLoad)
        projectDataController->addAction (HistoryActionType::LoadProject);
    else
        projectDataController->addAction (loadedVideo.isEmpty() ? HistoryActionType::NewProject : HistoryActionType::SelectVideo);
}

void PlayerPage::stopPlayback()
{
    if (audioKernel != nullptr)
        audioKernel->setMusicPlaying (false);
}

bool PlayerPage::hasVideo() const
{
    return loadedVideo.isNotEmpty();
}

juce::String PlayerPage::getPackageName() const
{
    return packageName.getText();
}

void PlayerPage::resized()
{
    auto area = getLocalBounds();
    background->setBounds (area);
    logo->setBounds ((getWidth() - 200) / 2, 40, 200, 120);
    packageName.setBounds (area.withSizeKeepingCentre (getWidth(), 40));
}
