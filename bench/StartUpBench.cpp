// The program's start-up as a user sees it, against the local service
// serving the generated test catalogue and the demo account:
//  - BM_ProgramStartToSignInWindow: the built program started as a new
//    process until its window (the sign-in page) is mapped on the display;
//  - BM_SignInPaintedBesideXmessage: pairs of starts, alternating between
//    xmessage (a minimal X program, as a yardstick of the machine and the
//    display) and the built program, each a new user's first start (fresh
//    folders): for xmessage, the time from its start to its window mapped;
//    for the program, to its window mapped and to the sign-in page on the
//    screen, read back from the screen at probe points inside that window
//    and compared with the page drawn in this process
//    (support/SignInPagePixels.h). It fails, saying why, when the
//    program's first window goes away again or another one maps before the
//    page shows. The label gives medians and ranges (min-max) in
//    milliseconds and the ratio of the medians; the build folder's bench/
//    gets the screen at the moment the last start's clock stopped
//    (startup-signin-shown.png) and the log of every window event and probe
//    reading of the run (startup-events.log);
//  - BM_SignInPageDrawn: in this process, the main window made and its
//    sign-in page painted once (the share of the above after JUCE is up);
//  - BM_SignInToEditorWithCatalogueInStore: from pressing Login until the
//    editor page is shown and painted, with every pack already in the store
//    (the catalogue check finds nothing to fetch).
// All need a display (run under xvfb-run, without a window manager); without
// one they are skipped. Every folder the program writes lies in a scratch
// sandbox.

#include "app/pages/LoginPage.h"
#include "app/shell/JUCEVideoPlayerApplication.h"
#include "app/shell/MainComponent.h"
#include "services/web/Server.h"

#include "catalogue/TestCatalogue.h"
#include "support/BareXServer.h"
#include "support/LocalService.h"
#include "support/ProgramProcess.h"
#include "support/SignInPagePixels.h"
#include "support/XStartWatch.h"
#include "support/XWindowWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

juce::File scratch (const char* name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, {}, false);

    if (! folder.createDirectory())
        throw std::runtime_error ("cannot make a scratch folder");

    return folder;
}

/** The demo service of the README's walk-through: the generated catalogue
    and the demo account. Made once for the process. */
LocalService& demoService()
{
    static std::unique_ptr<LocalService> service = []
    {
        const auto catalogueFolder = scratch ("velmora-bench-catalogue");

        if (! writeTestCatalogue (catalogueFolder).wasOk())
            throw std::runtime_error ("cannot write the test catalogue");

        LocalService::Options options;
        options.users = LocalService::demoUsers();
        options.catalogueFolder = catalogueFolder;
        return std::make_unique<LocalService> (options);
    }();

    return *service;
}

/** Points the XDG folders of this process at a sandbox before the program's
    folders are first read (they are read once per process); a folder that
    another benchmark of this program already pointed at a sandbox stays. */
void useSandboxFolders()
{
    static const bool done = []
    {
        const auto home = scratch ("velmora-bench-home");

        for (const auto* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
        {
            const auto* value = std::getenv (name);

            if (value == nullptr || ! juce::String (value).contains ("velmora-bench"))
                ::setenv (name, home.getChildFile (name).getFullPathName().toRawUTF8(), 1);
        }

        return true;
    }();

    juce::ignoreUnused (done);
}

/** A display to open windows on (a bare X server made ready for JUCE). */
bool hasDisplay()
{
    return prepareBareXServer();
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    return true;
}

MainComponent::Options programOptions (Server& server)
{
    MainComponent::Options options;
    options.server = &server;
    options.openAudioDevice = false;
    return options;
}

/** Paints whatever the window has waiting, as its next frame would. */
void drawNow (juce::Component& window)
{
    if (auto* peer = window.getPeer())
        peer->performAnyPendingRepaintsNow();
}

/** Signs in with the demo account on a new window and waits for the editor;
    the seconds from the Login press to the editor page painted, or a
    negative value when the editor did not come. */
double signInToEditor (Server& server)
{
    JUCEVideoPlayerApplication::MainWindow window ("Velmora", programOptions (server));
    auto& main = window.getMainComponent();
    auto& login = main.getLoginPage();
    drawNow (window);

    const auto user = LocalService::demoUsers().front();
    login.emailEditor.setText (juce::String::fromUTF8 (user.mail.c_str()));
    login.passwordEditor.setText (juce::String::fromUTF8 (user.password.c_str()));

    const auto started = Clock::now();
    login.loginButton.triggerClick();

    if (! pumpUntil ([&main]
                     { return main.isEditorReady(); },
                     60000))
        return -1.0;

    drawNow (window);
    return std::chrono::duration<double> (Clock::now() - started).count();
}

/** A program's sandbox folders and the service to ask, as a user's first
    start would have them. */
ProgramProcess::Environment sandboxEnvironment (const juce::File& home)
{
    return {
        { "HOME", home.getFullPathName().toStdString() },
        { "XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toStdString() },
        { "XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toStdString() },
        { "XDG_RUNTIME_DIR", std::nullopt },
        { "TMPDIR", home.getFullPathName().toStdString() },
        { "VELMORA_SERVICE_URL", demoService().getBaseUrl().toStdString() },
    };
}

void BM_ProgramStartToSignInWindow (benchmark::State& state)
{
    if (! hasDisplay())
    {
        state.SkipWithError ("needs a display (run under xvfb-run)");
        return;
    }

    XWindowWatch watch;
    demoService();

    for (auto _ : state)
    {
        const auto home = scratch ("velmora-bench-program");
        const auto environment = sandboxEnvironment (home);

        watch.takeShownWindows();
        const auto started = Clock::now();
        ProgramProcess program ({}, home, environment);

        if (! program.wasStarted() || ! watch.waitForWindowOf (program.getProcessId(), 30000))
        {
            state.SkipWithError ("the program showed no window");
            return;
        }

        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - started).count());
        program.end();
        home.deleteRecursively();
    }
}

/** Starts the executable, times its window's map (and, with pageFor, the
    page on the screen), and ends it again (waiting until its window is
    gone). The screen goes into screenAtStop at the moment the clock
    stopped, when asked for. */
XStartWatch::Times timeOneStart (XStartWatch& watch, const std::string& title, const juce::File& executable,
                                 const std::vector<std::string>& arguments, const XStartWatch::Match& match,
                                 const XStartWatch::PageFor& pageFor, juce::Image* screenAtStop = nullptr)
{
    const auto home = scratch ("velmora-bench-program");
    watch.forgetEarlierEvents();

    const auto started = Clock::now();
    ProgramProcess program (executable, arguments, home, sandboxEnvironment (home));
    const auto process = program.getProcessId();

    auto times = watch.waitForWindow (title + " (process " + std::to_string (process) + ")", started,
                                            [&] (const XStartWatch::Window& window)
                                            { return match != nullptr ? match (window) : window.process == process; },
                                            pageFor, 30000);

    if (times.shownMs.has_value() && screenAtStop != nullptr)
        *screenAtStop = watch.captureScreen();

    // The window that showed the page is the one that stays.
    if (times.shownMs.has_value() && pageFor != nullptr && ! watch.isMapped (times.window))
        times.problem = "the window that showed the page was unmapped at once";

    program.end();

    if (times.window != 0)
        watch.waitUntilGone (times.window, 5000);

    home.deleteRecursively();
    return times;
}

/** The sign-in page at each size the program's window comes in, drawn in
    this process once per size. */
class SignInPages
{
public:
    const SignInPagePixels* forSize (juce::Point<int> size)
    {
        auto& page = pages[{ size.x, size.y }];

        if (page == nullptr && size.x > 0 && size.y > 0)
            page = std::make_unique<SignInPagePixels> (server, size);

        return page.get();
    }

private:
    Server server { demoService().getBaseUrl(), 10000 };
    std::map<std::pair<int, int>, std::unique_ptr<SignInPagePixels>> pages;
};

juce::File benchFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

/** The log of every start, with the probe points looked for. */
void writeStartLog (const XStartWatch& watch, const SignInPagePixels* page)
{
    juce::StringArray lines;

    if (page != nullptr)
    {
        lines.add ("The sign-in page's probe points (content coordinates) and colours, drawn in the benchmark at "
                   + page->getSize().toString() + ":");

        for (const auto& probe : page->getProbes())
            lines.add ("  " + probe.position.toString() + "  #" + probe.colour.toDisplayString (false));
    }

    for (const auto& line : watch.getLog())
        lines.add (juce::String (line));

    benchFolder().getChildFile ("startup-events.log").replaceWithText (lines.joinIntoString ("\n") + "\n");
}

/** "median (min-max)" of the values, in whole milliseconds. */
struct Spread
{
    explicit Spread (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        median = n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0);
        low = n == 0 ? 0.0 : values.front();
        high = n == 0 ? 0.0 : values.back();
    }

    juce::String text() const
    {
        return juce::String (juce::roundToInt (median)) + " (" + juce::String (juce::roundToInt (low)) + "-"
             + juce::String (juce::roundToInt (high)) + ")";
    }

    double median = 0.0, low = 0.0, high = 0.0;
};

void BM_SignInPaintedBesideXmessage (benchmark::State& state)
{
    if (! hasDisplay())
    {
        state.SkipWithError ("needs a display (run under xvfb-run)");
        return;
    }

    const juce::File xmessage ("/usr/bin/xmessage");

    if (! xmessage.existsAsFile())
    {
        state.SkipWithError ("needs xmessage (Debian's x11-utils)");
        return;
    }

    XStartWatch watch;

    if (! watch.isWatching() || watch.hasWindowManager())
    {
        state.SkipWithError ("needs a display of its own without a window manager (run under xvfb-run)");
        return;
    }

    useSandboxFolders();
    const juce::ScopedJuceInitialiser_GUI gui;
    SignInPages pages;

    // Drawn before any start, for the size the window takes on a bare
    // server (the whole screen), so that no start waits for it.
    const auto screen = watch.captureScreen().getBounds();
    const auto* firstPage = pages.forSize ({ screen.getWidth(), screen.getHeight() });

    if (firstPage == nullptr || ! firstPage->hasAllProbes())
    {
        state.SkipWithError ("the sign-in page drawn here has too few plain points to look for");
        return;
    }

    demoService();
    const auto pageFor = [&pages] (juce::Point<int> size) { return pages.forSize (size); };
    const auto isXmessage = [] (const XStartWatch::Window& window) { return window.windowClass == "Xmessage"; };
    std::vector<double> programMapped, programShown, yardstickMapped;
    juce::Image screenAtStop;
    bool yardstickFirst = true;
    int start = 0;

    for (auto _ : state)
    {
        XStartWatch::Times program, yardstick;
        ++start;

        const auto startProgram = [&]
        {
            program = timeOneStart (watch, "start " + std::to_string (start) + ": Velmora", ProgramProcess::programFile(),
                                    {}, nullptr, pageFor, &screenAtStop);
        };
        const auto startYardstick = [&]
        {
            yardstick = timeOneStart (watch, "start " + std::to_string (start) + ": xmessage", xmessage, { "Velmora" },
                                      isXmessage, nullptr);
        };

        if (yardstickFirst)
        {
            startYardstick();
            startProgram();
        }
        else
        {
            startProgram();
            startYardstick();
        }

        yardstickFirst = ! yardstickFirst;

        if (! program.shownMs.has_value() || ! yardstick.mappedMs.has_value())
        {
            writeStartLog (watch, firstPage);
            const auto why = ! program.problem.empty() ? "the program failed the start: " + program.problem
                           : ! program.shownMs.has_value() ? std::string ("the sign-in page never showed in the program's window")
                                                           : std::string ("xmessage showed no window");
            state.SkipWithError ((why + " (see bench/startup-events.log)").c_str());
            return;
        }

        programMapped.push_back (*program.mappedMs);
        programShown.push_back (*program.shownMs);
        yardstickMapped.push_back (*yardstick.mappedMs);
        state.SetIterationTime (*program.shownMs / 1000.0);
    }

    writeStartLog (watch, firstPage);

    if (screenAtStop.isValid())
        if (auto stream = benchFolder().getChildFile ("startup-signin-shown.png").createOutputStream())
        {
            stream->setPosition (0);
            stream->truncate();
            juce::PNGImageFormat().writeImageToStream (screenAtStop, *stream);
        }

    const Spread shown (programShown), mapped (programMapped), xmessageMapped (yardstickMapped);
    const auto ratio = xmessageMapped.median > 0.0 ? shown.median / xmessageMapped.median : 0.0;

    state.counters["shown_ms"] = shown.median;
    state.counters["map_ms"] = mapped.median;
    state.counters["xmessage_map_ms"] = xmessageMapped.median;
    state.counters["shown_per_xmessage_map"] = ratio;
    const auto label = "sign-in page shown " + shown.text() + ", mapped " + mapped.text() + "; xmessage mapped "
                     + xmessageMapped.text() + "; shown/xmessage map " + juce::String (ratio, 2);
    state.SetLabel (label.toStdString());
}

void BM_SignInPageDrawn (benchmark::State& state)
{
    if (! hasDisplay())
    {
        state.SkipWithError ("needs a display (run under xvfb-run)");
        return;
    }

    useSandboxFolders();
    const juce::ScopedJuceInitialiser_GUI gui;
    Server server (demoService().getBaseUrl(), 10000);

    for (auto _ : state)
    {
        const auto started = Clock::now();
        {
            JUCEVideoPlayerApplication::MainWindow window ("Velmora", programOptions (server));
            drawNow (window);
            state.SetIterationTime (std::chrono::duration<double> (Clock::now() - started).count());
        }

        // The window's own posted work (the update check's answer) ends here,
        // outside the time.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}

void BM_SignInToEditorWithCatalogueInStore (benchmark::State& state)
{
    if (! hasDisplay())
    {
        state.SkipWithError ("needs a display (run under xvfb-run)");
        return;
    }

    useSandboxFolders();
    const juce::ScopedJuceInitialiser_GUI gui;
    Server server (demoService().getBaseUrl(), 10000);

    // A first sign-in fills the store; the measured ones find it complete.
    if (signInToEditor (server) < 0.0)
    {
        state.SkipWithError ("the first sign-in did not reach the editor");
        return;
    }

    for (auto _ : state)
    {
        const auto seconds = signInToEditor (server);

        if (seconds < 0.0)
        {
            state.SkipWithError ("a sign-in did not reach the editor");
            return;
        }

        state.SetIterationTime (seconds);
    }
}
} // namespace

BENCHMARK (BM_ProgramStartToSignInWindow)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_SignInPaintedBesideXmessage)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (9);
BENCHMARK (BM_SignInPageDrawn)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_SignInToEditorWithCatalogueInStore)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
