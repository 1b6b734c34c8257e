#pragma once

#include <juce_core/juce_core.h>

/**
    One HTTP POST to the web service, made whole on the calling thread with
    libcurl's easy interface; the service client's transport.

    The framework's own web stream waited a fixed 100 ms before its first
    look at the connection, so every request to the service, however near,
    took at least that long; this exchange waits only for the network.

    What goes out: the body as given (with a Content-Length, 0 for none, and
    libcurl's form content type unless extraHeaders name another), the extra
    header lines, and the user agent "curl/<version>". Redirects are followed
    up to maxRedirects, over http and https only. timeoutMs, rounded up to
    whole seconds, bounds the connection and any stretch of that long during
    which fewer than 100 bytes a second arrive.

    The body is kept up to largestHttpAnswer bytes; a longer answer ends
    the exchange as incomplete, so a service that sends without end cannot
    fill the program's memory.

    Any thread; each call has handles of its own.
*/
/** The longest answer body kept, in bytes: 64 MiB, many times the whole
    catalogue of a large service. */
constexpr juce::int64 largestHttpAnswer = juce::int64 { 64 } << 20;

struct HttpAnswer
{
    bool complete = false;         ///< the whole answer arrived
    int status = 0;                ///< status of the final answer; 0 when no status came
    juce::StringPairArray headers; ///< the final answer's header lines (a repeated name's values joined by ",")
    juce::String body;             ///< the body as text (UTF-8, or UTF-16 with its mark); empty unless complete
};

HttpAnswer postHttp (const juce::String& address, const juce::MemoryBlock& body, const juce::String& extraHeaders,
                     int timeoutMs, int maxRedirects);
