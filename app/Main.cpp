/*
 * Hands the application class to JUCE's start macro, which supplies the program's entry point.
 */
#include "app/shell/JUCEVideoPlayerApplication.h"

START_JUCE_APPLICATION (JUCEVideoPlayerApplication)
