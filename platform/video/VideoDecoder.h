#pragma once

#include "platform/ffmpeg/FfmpegHandles.h"
#include "platform/video/PictureOrientation.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>


/**
    Reads the picture of one video file with FFmpeg: opens it, decodes its
    frames in order, seeks to the frame on screen at a given time and turns a
    frame into a juce::Image (ARGB or RGB, at a chosen size within a maximum
    size), so that a player can have each frame made at the size it shows it.

    Pictures are shown upright: a stream whose display matrix turns or
    mirrors its frames (portrait video from a phone) has them turned while
    they are converted, and every size here is the upright one.

    Times are seconds on the video's own timeline: 0 is the earliest
    timestamp in the file, so a file whose timestamps begin at 10 s (or at
    1.4 s, as MPEG transport streams do) still starts at 0. Only the picture
    is decoded; sound streams are skipped.

    Not thread-safe: one thread at a time uses a decoder (the loading thread
    first, then the playback's decode thread), except requestAbort(), which
    any thread may call.
*/
class VideoDecoder final
{
public:
    /** Sizes the decoder accepts and produces. */
    struct Limits
    {
        /** Frames are converted to images no larger than this (keeping the
            picture's shape), so memory per frame stays bounded. */
        int maximumImageWidth = 1920;
        int maximumImageHeight = 1080;

        /** Videos with more pixels per frame than this are refused as
            "Unsupported stream" (a little above 8K). */
        int64_t maximumSourcePixels = 8192LL * 4352LL;
    };

    VideoDecoder();
    explicit VideoDecoder (Limits limits);
    ~VideoDecoder();

    /** Opens a file and its best video stream and positions before the
        first frame. Fails with "File not found", "This is a folder, not a
        file" (a folder, or a link to one), "Invalid file format" (the
        file cannot be read as media, or is no regular file: a named pipe, a
        device), "Unsupported stream" (no video
        stream, no decoder for it, or a picture size it refuses) or
        FFmpeg's own text for other errors. A decoder opens one file once. */
    juce::Result open (const juce::File& file);

    bool isOpen() const noexcept { return codec != nullptr; }

    /** The length of the file in seconds from its first timestamp to the
        end of its longest stream; 0 when the file does not say. */
    double getDuration() const noexcept { return duration; }

    /** The size the picture is meant to be shown at, pixel shape and
        display matrix applied (a quarter turn swaps the sides). */
    juce::Rectangle<int> getDisplaySize() const noexcept { return displaySize; }

    /** The size of the images getFrameImage() returns. */
    juce::Rectangle<int> getImageSize() const noexcept { return imageSize; }

    /** Makes getFrameImage() return images of this size from now on, scaled
        down to fit the limits when larger (keeping the requested shape). An
        empty size restores the default: the display size fitted into the
        limits. Takes effect once the file is open. */
    void setImageSize (juce::Rectangle<int> size);

    /** The pixel format of the images getFrameImage() returns: ARGB (the
        default) or RGB, which a window copies without blending. */
    void setImageFormat (juce::Image::PixelFormat newFormat);
    juce::Image::PixelFormat getImageFormat() const noexcept { return imageFormat; }

    /** The stream's average frame rate, 0 when unknown. */
    double getFrameRate() const noexcept { return frameRate; }

    /** How many threads convert each frame to an image (1 to 16; the
        default suits the machine's cores). A large picture scaled down (4K
        shown at 1080p) is converted in a fraction of the time on a few
        cores, in bands of rows, with the same pixels as on one thread.
        Takes effect at the next conversion. */
    void setConversionThreads (int threads) noexcept;
    int getConversionThreads() const noexcept { return conversionThreads; }

    /** Once open: the threads FFmpeg decodes this stream with, and whether
        they decode several frames at once (frame threads) rather than
        parts of one frame, which the codec may not allow. */
    int getDecodingThreadCount() const noexcept;
    bool decodesFramesInParallel() const noexcept;

    /** How many images getFrameImage() keeps for reuse (12 at first): a
        few more than its caller holds at once keeps allocation out of
        steady playback. */
    void setImagePoolSize (size_t images) noexcept { imagePoolSize = std::max<size_t> (1, images); }

    /** Decodes the next frame, which becomes the current one. Returns false
        at the end of the stream; a read error also ends the stream. */
    bool nextFrame();

    /** Makes the current frame the one on screen at `seconds`: the last
        frame starting at or before it (the first frame for a time before
        it, the last frame for a time past the end). Seeks to the key frame
        before and decodes forward, or only decodes on when the target is
        less than a second ahead. Returns false when no frame is found. */
    bool seek (double seconds);

    /** True once a frame has been decoded and not yet passed the end. */
    bool hasFrame() const noexcept { return frameValid; }

    /** Start time and display time of the current frame, in seconds. */
    double getFrameTime() const noexcept { return frameTime; }
    double getFrameDuration() const noexcept { return frameDuration; }

    /** Where the last frame decoded ends, in seconds; once nextFrame() has
        returned false this is where the stream's picture ends. */
    double getEndOfLastFrame() const noexcept { return lastFrameEnd; }

    /** True once decoding has reached the end of the stream well before
        the length the file's index states: the file is damaged (cut short),
        and its picture ends at getEndOfLastFrame(). */
    bool isCutShort() const;

    /** The current frame as an opaque image of getImageSize() and
        getImageFormat(). Images the caller has let go of are reused, so
        conversions do not allocate once playback runs at one size. Returns a
        null image without a current frame. */
    juce::Image getFrameImage();

    /** Makes a blocking read inside nextFrame() or seek() give up soon;
        the decoder then reports the end of the stream. Any thread. */
    void requestAbort() noexcept { abortRequested = true; }

private:
    //==============================================================================
    juce::Result openStreams();
    bool receiveFrame (AVFrame& into);
    bool decodeForwardTo (double target, double& firstFrameTime);
    bool decodeForwardFromCurrent (double target);
    void resetAfterSeek (double target);
    void seekToStart();
    double timeOf (const AVFrame& decoded) const;
    double durationOf (const AVFrame& decoded) const;
    void takeFrame (AVFrame& decoded);
    juce::Image makeImage();
    void scaleInto (juce::Image& image);
    bool prepareScaler (juce::Rectangle<int> storedSize);
    juce::Rectangle<int> fitIntoLimits (juce::Rectangle<int> size) const;
    static int interruptCallback (void* opaque);

    Limits limits;
    ffmpeg::InputPtr format;
    ffmpeg::CodecContextPtr codec;
    ffmpeg::ScalerPtr scaler;
    ffmpeg::FramePtr converted; // the image being written, as FFmpeg's scaler takes it

    /** What the scaler was made for; a frame or image of another shape makes a new one. */
    struct ScalerShape
    {
        int sourceWidth = 0, sourceHeight = 0, sourceFormat = -1;
        int width = 0, height = 0, format = -1, threads = 0;

        bool operator== (const ScalerShape& other) const noexcept
        {
            return sourceWidth == other.sourceWidth && sourceHeight == other.sourceHeight && sourceFormat == other.sourceFormat
                && width == other.width && height == other.height && format == other.format && threads == other.threads;
        }
    };

    ScalerShape scalerShape;
    int conversionThreads = 1;
    ffmpeg::PacketPtr packet;
    ffmpeg::FramePtr frame, lookahead;
    std::vector<juce::Image> imagePool;
    size_t imagePoolSize = 12;
    juce::Image storedImage; // a turned picture scaled as stored, before it is turned
    PictureOrientation orientation;

    int streamIndex = -1;
    double timeBase = 0.0;
    int64_t originTimestamp = 0;
    double duration = 0.0, frameRate = 0.0, nominalFrameDuration = 0.04;
    juce::Rectangle<int> displaySize, imageSize, requestedImageSize;
    juce::Image::PixelFormat imageFormat = juce::Image::ARGB;

    bool inputEnded = false, decoderDrained = false;
    bool frameValid = false, lookaheadValid = false;
    double frameTime = 0.0, frameDuration = 0.0, lastFrameEnd = 0.0;
    std::atomic<bool> abortRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoDecoder)
};
