#pragma once

#include "ui/widgets/ComponentBase.h"

#include <optional>

class AudioKernel;
class ProjectDataController;
struct Section;

/**
    A diagnostic panel of the video player: a read-only text box showing how
    the arranger filled the section last clicked (its type, the part name
    chosen for it, its theme sample, its loop and event samples). It reads
    "Hello world" until a section is shown, and a 1-px orange outline frames
    it over the text box.

    The view remembers the section by its id and looks it up in the current
    project each time it rebuilds its text, so it never holds on to a section
    that an edit, an undo or a new project has replaced; a section that is no
    longer in the project shows nothing new. Its owner decides when it is
    visible.

    Message thread only: it reads the music song's arrangement after the
    kernel has finished its work.
*/
class DebugView final : public ComponentBase
{
public:
    /** Neither pointer is owned; either may be null (the view then never
        changes its text). */
    DebugView (AudioKernel* kernel, ProjectDataController* model);
    ~DebugView() override;

    /** Remembers the section (null forgets it) and rebuilds the text. */
    void setSection (const Section* section);

    /** Rebuilds the text from the remembered section's part in the music
        song's arrangement: the part whose start equals the section's. Leaves
        the text as it is without a music song, an arrangement, a remembered
        section still in the project, or a matching part. */
    void showSection();

    /** The id of the remembered section, if any. */
    std::optional<int> getSectionId() const noexcept { return sectionId; }

    const juce::TextEditor& getEditor() const noexcept { return editor; }

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    //==============================================================================
    const Section* findSection() const;

    juce::TextEditor editor;
    AudioKernel* kernel = nullptr;
    ProjectDataController* model = nullptr;
    std::optional<int> sectionId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DebugView)
};
