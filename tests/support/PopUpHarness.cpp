/*
 * Opens pop-ups in call-out boxes over a real desktop window and feeds them keys and clicks
 * through the window peers, so that input takes the framework's own path. The box is held by a
 * SafePointer that turns null when it is deleted, after which key presses go to the window
 * instead. Opening and closing both wait on the message loop, because boxes take focus and go away
 * asynchronously.
 */
#include "PopUpHarness.h"

#include "MessageLoop.h"

PopUpHarness::PopUpHarness()
{
    window.setBounds (100, 100, 800, 600);
    anchor.setBounds (380, 400, 40, 40);
    window.addAndMakeVisible (anchor);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    waitUntil ([this] { return window.isShowing(); });
}

PopUpHarness::~PopUpHarness()
{
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* openBox = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            openBox->exitModalState (0);

    waitUntil ([] { return countOpenBoxes() == 0; });
    window.removeFromDesktop();
}

juce::CallOutBox* PopUpHarness::open (std::unique_ptr<juce::Component> popUp, int height)
{
    // The launch below takes ownership of the pop-up, so the raw pointer is taken first. The size
    // is set before the launch because the box lays itself out around its content.
    auto* content = popUp.get();
    content->setSize (300, height);
    auto& newBox = juce::CallOutBox::launchAsynchronously (std::move (popUp), anchor.getScreenBounds(), nullptr);
    newBox.setArrowSize (10.0f);
    newBox.updatePosition (anchor.getScreenBounds(), window.getScreenBounds());
    box = &newBox;

    const auto ready = waitUntil ([this, content]
    {
        // The box is tested first: the content goes with it, so a box that is dismissed during the
        // wait must stop the check before content is used.
        return box != nullptr && box->isShowing() && content->hasKeyboardFocus (true);
    });

    return ready ? box.getComponent() : nullptr;
}

bool PopUpHarness::pressKey (const juce::KeyPress& key)
{
    auto* target = box != nullptr ? box.getComponent() : &window;
    auto* peer = target->getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}

void PopUpHarness::type (const juce::String& text)
{
    for (const auto character : text)
    {
        // The character serves both as key code and as text character; a text editor inserts the
        // latter.
        pressKey (juce::KeyPress ((int) character, {}, character));
        pump (10);
    }
}

namespace
{
void clickThrough (juce::ComponentPeer& peer, juce::Point<float> positionInPeer)
{
    const auto now = juce::Time::currentTimeMillis();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    // A move without buttons, a press and a release, stamped 1 ms apart to keep their order. Only
    // the modifiers tell the peer which is which: the left button goes down in the second event
    // and is gone in the third.
    peer.handleMouseEvent (mouse, positionInPeer, {}, 0.0f, 0.0f, now);
    peer.handleMouseEvent (mouse, positionInPeer, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, now + 1);
    peer.handleMouseEvent (mouse, positionInPeer, {}, 0.0f, 0.0f, now + 2);
}
} // namespace

void PopUpHarness::clickOutside()
{
    if (auto* peer = window.getPeer())
        clickThrough (*peer, { 20.0f, 20.0f });
}

void PopUpHarness::click (juce::Component& control)
{
    click (control, control.getLocalBounds().getCentre());
}

void PopUpHarness::click (juce::Component& control, juce::Point<int> position)
{
    // The peer may belong to a parent of the control, so the point is converted to the coordinates
    // of the peer's own component.
    if (auto* peer = control.getPeer())
        clickThrough (*peer, peer->getComponent().getLocalPoint (&control, position).toFloat());
}

bool PopUpHarness::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return pumpUntil (condition, timeoutMs);
}

void PopUpHarness::pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

int PopUpHarness::countOpenBoxes()
{
    int count = 0;

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)) != nullptr)
            ++count;

    return count;
}
