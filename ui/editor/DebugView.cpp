/*
 * Shows the chosen section's type, part name, theme and sample names in a read-only text box.
 * setSection stores the section's id; showSection then looks the section up in the project model
 * and finds the arranger's score part that starts on the same beat. When any link in that chain is
 * missing, the text already shown stays.
 */
#include "DebugView.h"

#include "model/audio/AudioKernel.h"
#include "model/catalogue/Sample.h"
#include "model/project/ProjectDataController.h"
#include "model/project/Score.h"
#include "ui/look/Palette.h"

// Both pointers may be null, which the lookups check; the view doesn't own them. The 0 passed to
// the editor means no password character, so text is shown plainly.
DebugView::DebugView (AudioKernel* audioKernel, ProjectDataController* projectModel)
    : editor ({}, 0)
    , kernel (audioKernel)
    , model (projectModel)
{
    editor.setMultiLine (true);
    editor.setReadOnly (true);
    editor.setText ("Hello world", false);
    addAndMakeVisible (editor);
}

DebugView::~DebugView() = default;

void DebugView::setSection (const Section* section)
{
    // Keeps the id rather than the pointer, so nothing dangles if the section is later deleted.
    sectionId = section != nullptr ? std::optional<int> (section->id) : std::nullopt;
    showSection();
}

const Section* DebugView::findSection() const
{
    if (model == nullptr || ! sectionId.has_value())
        return nullptr;

    for (int i = 0; i < model->getNumSections(); ++i)
        if (const auto* section = model->getSection (i); section->id == *sectionId)
            return section;

    return nullptr;
}

void DebugView::showSection()
{
    const auto* section = findSection();
    const auto* song = kernel != nullptr ? kernel->getMusicSong() : nullptr;
    if (section == nullptr || song == nullptr)
        return;

    const auto* arranger = song->getArranger();
    if (arranger == nullptr || arranger->score == nullptr)
        return;

    const auto start = section->scoreTime.toBeats();
    const ScorePart* part = nullptr;
    for (const auto& candidate : arranger->score->parts)
    {
        // Section and part are matched by exact start beat; the first match wins.
        if (candidate.section.scoreTime.toBeats() == start)
        {
            part = &candidate;
            break;
        }
    }

    if (part == nullptr)
        return;

    juce::String text;
    const auto addLine = [&text] (const std::string& line)
    { text << juce::String::fromUTF8 (line.c_str()) << "\n"; };

    addLine (scorePartTypeName (section->type));
    addLine ("Part : " + part->currentPartName);
    addLine (part->theme != nullptr ? "Theme : " + part->theme->name : std::string ("Theme : no theme found"));

    // Loops are listed before events, and empty slots are skipped.
    for (const auto* list : { &part->loopList, &part->eventList })
        for (const auto* sample : *list)
            if (sample != nullptr)
                addLine (sample->name);

    editor.setText (text, true);
}

// Over the children: the text box fills the view and would hide it.
void DebugView::paintOverChildren (juce::Graphics& g)
{
    g.setColour (FixedColours::debugOutline);
    g.drawRect (getLocalBounds(), 1);
}

void DebugView::resized()
{
    // The editor fills the whole view, so the outline has to be painted over it.
    editor.setBounds (getLocalBounds());
}
