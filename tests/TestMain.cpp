// The one entry point of the unit tests. Each test runs in a process of its
// own (CTest starts one per test), with HOME, XDG_* and TMPDIR pointing into a
// fresh folder, so no test reads or writes the user's real files.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
juce::File makeSandbox()
{
    // Test processes run in parallel: mkdtemp gives each a folder of its own
    // (a "first free name" search would let two of them pick the same one).
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("velmora-test-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("velmora_tests: cannot make a sandbox folder");
        std::exit (1);
    }

    const juce::File root (juce::String::fromUTF8 (pattern.c_str()));

    for (const char* sub : { "home", "home/Desktop", "config", "data", "tmp" })
        root.getChildFile (sub).createDirectory();

    const auto set = [&root] (const char* name, const char* sub)
    {
        ::setenv (name, root.getChildFile (sub).getFullPathName().toRawUTF8(), 1);
    };

    set ("HOME", "home");
    set ("XDG_CONFIG_HOME", "config");
    set ("XDG_DATA_HOME", "data");
    set ("TMPDIR", "tmp");
    return root;
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Test discovery only lists names: no sandbox, no JUCE.
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]).rfind ("--gtest_list_tests", 0) == 0)
            return RUN_ALL_TESTS();

    const auto sandbox = makeSandbox();
    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (std::getenv ("VELMORA_KEEP_TEST_FILES") == nullptr)
        sandbox.deleteRecursively();

    return result;
}
