#pragma once

#include "app/shell/MainComponent.h"
#include "platform/desktop/WindowManagerRoundTrip.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/desktop/XEventQueueWake.h"
#include "platform/instance/SingleInstance.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <optional>

/**
    The application object: names the program, makes the main window at
    start-up and deletes it at the end, passes a project named on the command
    line (or by a later start of the program) to the main component, and
    routes every quit request through the main component's quit check.

    One instance runs per user: a later start hands its project to the
    running one through platform::SingleInstance, which brings its window to
    the front and opens the project after asking about unsaved changes
    (openHandedOverProject), and ends before making a window (exit status 0).

    Made at the program's start, where it also makes a write past the user's
    file-size limit fail like a full disk instead of ending the program
    (platform::ignoreFileSizeSignal).

    Message thread only.
*/
class JUCEVideoPlayerApplication final : public juce::JUCEApplication
{
public:
    JUCEVideoPlayerApplication();

    /** The application's name and version, which make the window's title. */
    static constexpr const char* applicationName = JUCE_APPLICATION_NAME_STRING;
    static constexpr const char* applicationVersion = JUCE_APPLICATION_VERSION_STRING;

    /** "Velmora - v1.2.24". */
    static juce::String windowTitle();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** Opens the project this start's command line names, if it names one
        (kept by the main component until the editor is ready). */
    void openProjectFromCommandLine (const juce::String& commandLine);

    //==============================================================================
    /**
        The main window: native title bar, resizable down to 800 x 600. It
        first fills the main display's work area (the panels left out), its
        title bar and borders included, centred there. It is made whole
        before it goes on the desktop, and shows once: one X window, its
        background the page's colour until the page is drawn. A window
        manager too busy to tell its frame at once gets the window, placed,
        as soon as it has told it; one that has told nothing after 10
        seconds, or tells frames only of shown windows, gets it unframed,
        placed again once the frame is known and the window painted. A
        window manager that puts the window elsewhere than asked gets it put
        back, judged each time once the window manager has handled every
        request made until then (platform::WindowManagerRoundTrip), within
        the first 750 ticks of a 20 ms timer, unless the user has resized it
        meanwhile.
        Its close button asks the application to quit.

        The keys reach the page without a click: whenever the window has the
        keyboard focus back (the window manager activated it, a dialog, box
        or menu of the program closed) and nothing of its content holds it,
        the page shown takes it. Where a closed window leaves the focus with
        no window at all (a bare X server), the main window takes it while
        no other window of the program shows.
        While it lives, X events never wait unread (platform::XEventQueueWake).
        From its making on, the program never takes the focus back by itself
        from another program the window manager gave it to
        (platform::guardFocusOfOtherPrograms).
    */
    class MainWindow final : public juce::DocumentWindow
                           , private juce::Timer
    {
    public:
        MainWindow (const juce::String& name, MainComponent::Options options);
        ~MainWindow() override;

        void closeButtonPressed() override;
        void focusGained (FocusChangeType cause) override;
        void activeWindowStatusChanged() override;

        MainComponent& getMainComponent() noexcept { return *mainComponent; }

        /** The smallest size of the content. */
        static constexpr int minimumWidth = 800, minimumHeight = 600;

    private:
        /** Where the window and its frame fill the work area, centred (the
            content's screen bounds); nothing while the frame is not known. */
        std::optional<juce::Rectangle<int>> placeOnDesktop (platform::FrameQuery query);

        /** The first size and place, before the window shows: false while
            the window manager has not told its frame. */
        bool placeBeforeShowing();

        /** Puts the window's content at placed (see placeOnDesktop). */
        void placeFramed (juce::Rectangle<int> placed);

        /** Centres the window as it is, for a window manager that has not
            told its frame. */
        void placeUnframed();

        /** Shows the window, no smaller than its smallest size from then on. */
        void show();

        /** Before the window shows: shows it once the window manager has
            told its frame. After: puts it where it belongs if the window
            manager put it elsewhere. */
        void timerCallback() override;

        /** Hands the focus to the page when the window or nothing holds it
            (see the class). */
        void returnFocusToPage();

        /** Looks for a lost focus a few times a second. */
        struct FocusWatch final : juce::Timer
        {
            explicit FocusWatch (MainWindow& w) : window (w) {}
            void timerCallback() override { window.returnFocusToPage(); }
            MainWindow& window;
        };

        std::unique_ptr<MainComponent> mainComponent;
        std::unique_ptr<platform::XEventQueueWake> queueWake;
        FocusWatch focusWatch { *this };
        // The placement after the window shows (timerCallback). lastRequest
        // is where the last request put the content, counted as the
        // framework counts once it knows the frame (it takes the frame off
        // the position it sends); sizesAsked, every size the window asked for.
        // frameWaitEnds is set while the window waits for its frame.
        juce::Rectangle<int> lastRequest;
        juce::Array<juce::Point<int>> sizesAsked;
        std::optional<std::chrono::steady_clock::time_point> frameWaitEnds;
        std::unique_ptr<platform::WindowManagerRoundTrip> roundTrip;
        bool firstRequestUnframed = false;
        int correctionsLeft = 3, ticksToSettle = 0, ticksLeft = 750;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    //==============================================================================
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<platform::SingleInstance> singleInstance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JUCEVideoPlayerApplication)
};
