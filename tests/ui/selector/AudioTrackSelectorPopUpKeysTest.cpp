#include "ui/selector/AudioTrackSelectorPopUp.h"

#include "support/BareXServer.h"
#include "support/SelectorFixtures.h"
#include "ui/look/CustomLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using Names = std::vector<std::string>;

/** The editor's command keys, as the page attaches them to every box it
    opens: A adds a section, R reshuffles, S opens the snapshots, Space
    plays, Ctrl+U opens the selector, Ctrl+I imports a video. Records what
    was performed. */
class CommandKeys final : public juce::ApplicationCommandTarget
{
public:
    CommandKeys()
    {
        manager.registerAllCommandsForTarget (this);
        manager.setFirstCommandTarget (this);
    }

    ~CommandKeys() override
    {
        manager.setFirstCommandTarget (nullptr);
    }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }

    void getAllCommands (juce::Array<juce::CommandID>& ids) override
    {
        ids.addArray ({ 8, 10, 12, 13, 16, 21 });
    }

    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("command " + juce::String (id), {}, "Test", 0);

        switch (id)
        {
            case 8:
                info.addDefaultKeypress ('a', 0);
                break;
            case 10:
                info.addDefaultKeypress ('r', 0);
                break;
            case 12:
                info.addDefaultKeypress ('i', juce::ModifierKeys::ctrlModifier);
                break;
            case 13:
                info.addDefaultKeypress ('u', juce::ModifierKeys::ctrlModifier);
                break;
            case 16:
                info.addDefaultKeypress (juce::KeyPress::spaceKey, 0);
                break;
            case 21:
                info.addDefaultKeypress ('s', 0);
                break;
            default:
                break;
        }
    }

    bool perform (const InvocationInfo& info) override
    {
        performed.push_back (info.commandID);
        return true;
    }

    juce::KeyPressMappingSet* getKeyMappings() { return manager.getKeyMappings(); }

    std::vector<int> performed;

private:
    juce::ApplicationCommandManager manager;
};

/** The selector in a real call-out box on the screen, with the command keys
    attached to the box, keys delivered through the box's window. */
struct AudioTrackSelectorPopUpKeysDisplay : ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "no display";

        // The command manager opens the display: only after the server is ready.
        commands = std::make_unique<CommandKeys>();
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        auto content = std::make_unique<AudioTrackSelectorPopUp> (nullptr, &catalogue.assets, &user);
        selector = content.get();
        selector->onChoose = [this] (Package* p)
        { chosen.push_back (p->name); };
        selector->onPreview = [this] (Package* p)
        { previewed.push_back (p->name); };
        selector->onClose = [this]
        { closed = true; };

        searchWatcher = std::make_unique<TextChangeWatcher> (selector->getSearchBox());
        box = &juce::CallOutBox::launchAsynchronously (std::move (content), { 100, 60, 960, 800 }, nullptr);
        box->setArrowSize (0.0f);
        box->addKeyListener (commands->getKeyMappings());
        ASSERT_TRUE (pumpUntil ([this]
                                { return selector->hasKeyboardFocus (true); }))
            << "the box gave no focus";
    }

    void TearDown() override
    {
        if (box != nullptr && ! closed)
        {
            box->dismiss();
            pumpUntil ([this]
                       { return closed; });
        }

        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** Delivers the key as the window system does: to the focused component,
        then up through its parents and their key listeners. */
    bool press (const juce::KeyPress& key)
    {
        return box->getPeer()->handleKeyPress (key);
    }

    /** Types the text; the search box reports its change on the next turn of
        the message loop. */
    void type (const juce::String& text)
    {
        for (auto c : text)
            press (juce::KeyPress (static_cast<int> (c), 0, c));

        EXPECT_TRUE (searchWatcher->waitForCurrentText());
    }

    CustomLookAndFeel look;
    SelectorCatalogue catalogue;
    UserAccount user;
    std::unique_ptr<CommandKeys> commands;
    AudioTrackSelectorPopUp* selector = nullptr;
    juce::CallOutBox* box = nullptr;
    std::unique_ptr<TextChangeWatcher> searchWatcher;
    bool closed = false;
    Names chosen, previewed;
};
} // namespace

TEST_F (AudioTrackSelectorPopUpKeysDisplay, TypingSearchesAndFiresNoCommand)
{
    type ("rocks");
    EXPECT_EQ (selector->getSearchBox().getText(), "rocks");
    EXPECT_TRUE (selector->getSearchBox().hasKeyboardFocus (false)) << "the search box keeps the focus";
    EXPECT_EQ (selector->getResultsLabel().getText(), "No Result");

    press (juce::KeyPress (juce::KeyPress::backspaceKey));
    type (" ");
    EXPECT_EQ (selector->getSearchBox().getText(), "rock ");
    EXPECT_EQ (selector->getResultsLabel().getText(), "1 Result");
    EXPECT_TRUE (previewed.empty()) << "Space types in the search box";

    // The selector's own keys still work from the search box.
    EXPECT_TRUE (press (juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (selector->getListModel().getCurrent(), &catalogue.package ("Rockabilly Nights"));
    EXPECT_EQ (selector->getSearchBox().getText(), "rock ");

    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (chosen, Names{ "Rockabilly Nights" });
    EXPECT_TRUE (pumpUntil ([this]
                            { return closed; }))
        << "choosing closes the box";
    EXPECT_TRUE (commands->performed.empty());
}

TEST_F (AudioTrackSelectorPopUpKeysDisplay, KeysWithTheFocusOnThePopUp)
{
    ASSERT_TRUE (selector->hasKeyboardFocus (false));

    // Space previews the highlighted (here the chosen) package.
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::spaceKey, 0, ' ')));
    EXPECT_EQ (previewed, Names{ "Nightfall" });

    // A click on a row leaves the focus with the pop-up; a letter then goes
    // to the search box, not to the command keys.
    selector->grabKeyboardFocus();
    type ("s");
    EXPECT_EQ (selector->getSearchBox().getText(), "s");
    EXPECT_TRUE (selector->getSearchBox().hasKeyboardFocus (false));

    selector->grabKeyboardFocus();
    press (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (selector->getSearchBox().getText(), "s");

    EXPECT_TRUE (press (juce::KeyPress ('u', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (pumpUntil ([this]
                            { return closed; }))
        << "Ctrl+U closes the box";
    EXPECT_TRUE (chosen.empty());
    EXPECT_TRUE (commands->performed.empty());
}

TEST_F (AudioTrackSelectorPopUpKeysDisplay, ShortcutsTheSelectorDoesNotUseStillReachTheCommands)
{
    // Ctrl+I (import a video) from the pop-up and from the search box: the
    // page closes the selector and runs the command.
    EXPECT_TRUE (press (juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier, 0)));
    type ("x");
    ASSERT_TRUE (selector->getSearchBox().hasKeyboardFocus (false));
    EXPECT_TRUE (press (juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (commands->performed, (std::vector<int>{ 12, 12 }));
}
