/*
 * Sends a POST through a libcurl easy handle and gathers the answer in a local Received, which
 * curl fills through two callbacks while the transfer runs. Header lines and body chunks arrive
 * piece by piece inside curl_easy_perform, which blocks the calling thread. Afterwards the status,
 * the headers and, for a complete transfer, the decoded body are copied into the HttpAnswer. The
 * handle holds bare pointers to some locals, so these must live until the transfer returns.
 */
#include "HttpPost.h"

#include "platform/net/CurlLibrary.h"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace
{
struct Received
{
    std::string body;
    juce::StringPairArray headers; ///< of the latest answer (a redirect's are dropped)
};

size_t receiveBody (char* data, size_t size, size_t count, void* user)
{
    auto& body = static_cast<Received*> (user)->body;

    // Returning less than was handed over ends the exchange as incomplete.
    if (body.size() + size * count > static_cast<size_t> (largestHttpAnswer))
        return 0;

    body.append (data, size * count);
    return size * count;
}

size_t receiveHeader (char* data, size_t size, size_t count, void* user)
{
    auto& headers = static_cast<Received*> (user)->headers;
    const auto line = juce::String::fromUTF8 (data, static_cast<int> (size * count)).trimCharactersAtEnd ("\r\n");

    // Each answer (a redirect's too) starts with its status line.
    if (line.startsWithIgnoreCase ("HTTP/") && ! line.containsChar (':'))
    {
        headers.clear();
    }
    else if (line.isNotEmpty())
    {
        // The split is at the first ": ", so a value may contain another one. Names compare
        // without regard to case: "Vary: a" followed by "vary: b" leaves one entry with the value
        // "a,b".
        const auto name = line.upToFirstOccurrenceOf (": ", false, false);
        const auto value = line.fromFirstOccurrenceOf (": ", false, false);
        const auto earlier = headers[name];
        headers.set (name, earlier.isNotEmpty() ? earlier + "," + value : value);
    }

    return size * count;
}
} // namespace

HttpAnswer postHttp (const juce::String& address, const juce::MemoryBlock& body, const juce::String& extraHeaders,
                     int timeoutMs, int maxRedirects)
{
    HttpAnswer answer;

    // Without libcurl the request fails as one without a connection does.
    if (! curl::initialise().empty())
        return answer;

    const std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> easy (curl_easy_init(), &curl_easy_cleanup);

    if (easy == nullptr)
        return answer;

    curl_slist* lines = nullptr;

    for (const auto& line : juce::StringArray::fromLines (extraHeaders))
        if (line.trim().isNotEmpty())
            lines = curl_slist_append (lines, line.trim().toRawUTF8());

    // curl keeps a pointer to this list rather than a copy, so its owner must live until the
    // transfer is over.
    const std::unique_ptr<curl_slist, decltype (&curl_slist_free_all)> headerList (lines, &curl_slist_free_all);
    const auto* version = curl_version_info (CURLVERSION_NOW);
    const auto userAgent = juce::String ("curl/") + (version != nullptr ? version->version : "");
    // 1500 ms gives 2499 / 1000 = 2 s and 1 ms gives 1 s; plain division would turn the latter
    // into 0, which skips the limits below.
    const auto timeoutSeconds = static_cast<long> ((timeoutMs + 999) / 1000);
    Received received;
    auto* handle = easy.get();

    curl_easy_setopt (handle, CURLOPT_URL, address.toRawUTF8());
    // Keeps curl from using signals for its time-outs, as transfers may run on several threads at
    // once.
    curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (handle, CURLOPT_POST, 1L);
    // The size has to be set before COPYPOSTFIELDS, which copies that many bytes at once; without
    // it curl would look for a closing zero, which a MemoryBlock does not have.
    curl_easy_setopt (handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t> (body.getSize()));
    curl_easy_setopt (handle, CURLOPT_COPYPOSTFIELDS, body.getSize() > 0 ? static_cast<const char*> (body.getData()) : "");
    curl_easy_setopt (handle, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt (handle, CURLOPT_USERAGENT, userAgent.toRawUTF8());
    curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt (handle, CURLOPT_MAXREDIRS, static_cast<long> (maxRedirects));
    curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt (handle, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt (handle, CURLOPT_HEADERDATA, &received);

    if (timeoutSeconds > 0)
    {
        curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
        curl_easy_setopt (handle, CURLOPT_LOW_SPEED_LIMIT, 100L);
        curl_easy_setopt (handle, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
    }

    answer.complete = curl_easy_perform (handle) == CURLE_OK;

    // Read after a failed transfer too: an answer cut off midway keeps its status but gets no
    // body.
    long status = 0;
    curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int> (status);
    answer.headers = received.headers;
    // Decoded as the framework's streams read a whole answer as text.
    if (answer.complete)
        answer.body = juce::String::createStringFromData (received.body.data(), static_cast<int> (received.body.size()));
    return answer;
}
