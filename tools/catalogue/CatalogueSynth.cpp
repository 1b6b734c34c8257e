/*
 * Synthesises drum hits, pitched notes, sweeps and impacts and mixes them into one mono float
 * buffer. Each sound notes its start as an onset, computes its samples one by one and sums them in
 * through addAt(), so sounds may overlap. The noise generator's state is shared by them, so the
 * same seed and the same order of calls are needed to repeat a result. normalise() belongs after
 * the last sound, since it scales and fades only what is already mixed. getTransients() hands out
 * the collected onsets.
 */
#include "CatalogueSynth.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
} // namespace

// Note 69 is 440 Hz and 12 notes double the frequency, so 81 gives 880 Hz. Fractional notes work
// too.
double midiToHz (double midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69.0) / 12.0);
}

// A negative length gives an empty buffer. A seed of zero is replaced because xorshift maps zero
// to zero and would never leave it.
SoundBuffer::SoundBuffer (double sampleRate, int64_t lengthInFrames, uint32_t noiseSeed)
    : rate (sampleRate)
    , data (static_cast<size_t> (std::max<int64_t> (lengthInFrames, 0)), 0.0f)
    , state (noiseSeed != 0 ? noiseSeed : 0x9e3779b9u)
{
}

// Works on a copy, so the onsets keep their order of arrival. Sorting must come first, as
// std::unique drops only neighbouring duplicates: a kick and a hat at the same frame count as one
// transient.
std::vector<int64_t> SoundBuffer::getTransients() const
{
    auto sorted = onsets;
    std::sort (sorted.begin(), sorted.end());
    sorted.erase (std::unique (sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

float SoundBuffer::noise()
{
    // xorshift32: fixed seed, same sequence everywhere.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Dividing by 2^31 maps the 32-bit state to 0 to 2, and the subtraction moves that to -1 to 1.
    return static_cast<float> (state) / 2147483648.0f - 1.0f;
}

// Frames outside the buffer are dropped, so a sound may start before frame 0 or ring past the end
// without a check by its caller. The sum is not limited here and can pass 1.
void SoundBuffer::addAt (int64_t index, float value)
{
    if (index >= 0 && index < getLength())
        data[static_cast<size_t> (index)] += value;
}

// Rounds to the nearest frame: 0.004 s at a rate of 44100 is 176.4, which gives 176.
int64_t SoundBuffer::seconds (double s) const
{
    return static_cast<int64_t> (std::llround (s * rate));
}

void SoundBuffer::addKick (int64_t start, float gain)
{
    onsets.push_back (start);
    const auto length = seconds (0.35);
    double phase = 0.0;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        const auto frequency = 48.0 + 110.0 * std::exp (-t * 28.0);
        // The pitch falls from 158 Hz towards 48 Hz, so the phase is summed frame by frame.
        // Computing it as frequency times t would bend the pitch wrongly while the frequency
        // changes.
        phase += twoPi * frequency / rate;
        // Noise is drawn only during the first 4 ms, so a kick advances the shared generator by
        // just those frames.
        const auto click = i < seconds (0.004) ? 0.3 * noise() : 0.0;
        addAt (start + i, gain * static_cast<float> ((std::sin (phase) + click) * std::exp (-t * 9.0)));
    }
}

void SoundBuffer::addSnare (int64_t start, float gain)
{
    onsets.push_back (start);
    const auto length = seconds (0.22);
    float previous = 0.0f;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        const auto n = noise();
        const auto bright = n - 0.6f * previous; // a gentle high-pass on the noise
        previous = n;
        // The pitch is constant here, so the phase can come straight from t. The body decays
        // faster than the noise (30 against 18), which leaves the noise as the tail.
        const auto body = std::sin (twoPi * 185.0 * t) * std::exp (-t * 30.0);
        addAt (start + i, gain * static_cast<float> (0.55 * bright * std::exp (-t * 18.0) + 0.6 * body));
    }
}

void SoundBuffer::addHat (int64_t start, float gain, bool open)
{
    onsets.push_back (start);
    const auto decay = open ? 9.0 : 45.0;
    const auto length = seconds (open ? 0.3 : 0.08);
    float previous = 0.0f;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        const auto n = noise();
        const auto bright = n - previous; // first difference: only the top stays
        previous = n;
        // The difference of two noise values can reach -2 to 2; the factor 0.5 brings it back to
        // -1 to 1.
        addAt (start + i, gain * 0.5f * bright * static_cast<float> (std::exp (-t * decay)));
    }
}

void SoundBuffer::addShaker (int64_t start, float gain)
{
    onsets.push_back (start);
    const auto length = seconds (0.12);
    float previous = 0.0f;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        const auto n = noise();
        const auto band = 0.5f * (n - previous);
        previous = n;
        // A linear rise over 20 ms, multiplied by the decay, gives a soft start in place of a hit.
        const auto envelope = std::min (1.0, t / 0.02) * std::exp (-t * 25.0);
        addAt (start + i, gain * band * static_cast<float> (envelope));
    }
}

void SoundBuffer::addTom (int64_t start, float gain, double pitchHz)
{
    onsets.push_back (start);
    const auto length = seconds (0.3);
    double phase = 0.0;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        // The pitch starts at 1.5 times pitchHz and settles towards it: a tom of 100 Hz begins at
        // 150 Hz.
        phase += twoPi * pitchHz * (1.0 + 0.5 * std::exp (-t * 20.0)) / rate;
        addAt (start + i, gain * static_cast<float> (std::sin (phase) * std::exp (-t * 10.0) + 0.1 * noise() * std::exp (-t * 40.0)));
    }
}

void SoundBuffer::addCrash (int64_t start, float gain, double decaySeconds)
{
    onsets.push_back (start);
    // Cut to what is left of the buffer, so that the linear factor in the envelope reaches zero by
    // the buffer's end instead of breaking off. With a start past the end the length is not
    // positive and the loop does not run.
    const auto length = std::min (seconds (decaySeconds), getLength() - start);
    float previous = 0.0f;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        const auto n = noise();
        const auto bright = n - 0.8f * previous;
        previous = n;
        const auto envelope = std::exp (-t * 4.0 / decaySeconds) * (1.0 - static_cast<double> (i) / static_cast<double> (length));
        addAt (start + i, gain * 0.6f * bright * static_cast<float> (envelope));
    }
}

namespace
{
/** One sine partial, advanced by rotation rather than a sin() a frame, with
    an exponential decay. */
struct Partial
{
    Partial (double frequency, double rate, double amplitudeIn, double decayPerSecond)
        : sinStep (std::sin (twoPi * frequency / rate))
        , cosStep (std::cos (twoPi * frequency / rate))
        , amplitude (amplitudeIn)
        , decayStep (std::exp (-decayPerSecond / rate))
    {
    }

    double next()
    {
        const auto value = amplitude * sinValue;
        // The angle-sum formulas turn the (cos, sin) pair by one frame's angle. The new sine waits
        // in `s` because the cosine below still needs the old one.
        const auto s = sinValue * cosStep + cosValue * sinStep;
        cosValue = cosValue * cosStep - sinValue * sinStep;
        sinValue = s;
        amplitude *= decayStep;
        return value;
    }

    double sinValue = 0.0, cosValue = 1.0;
    double sinStep, cosStep;
    double amplitude;
    double decayStep;
};
} // namespace

// The note sounds at full level for `length` frames after its attack and then fades during `ring`,
// so it takes up length + ring frames in all.
void SoundBuffer::addNote (int64_t start, int64_t length, int midiNote, Timbre timbre, float gain)
{
    onsets.push_back (start);
    const auto frequency = midiToHz (midiNote);
    const auto nyquist = 0.5 * rate;
    const auto ring = timbre == Timbre::pad ? seconds (0.25) : seconds (0.06);
    const auto total = length + ring;

    std::vector<Partial> partials;
    double attackSeconds = 0.002;

    const auto add = [&] (double ratio, double amplitude, double decay)
    {
        // Partials at or above half the sample rate would fold back as false lower tones. At
        // 44100, note 108 (4186 Hz) keeps its fifth harmonic at 20930 Hz and loses the sixth at
        // 25116 Hz.
        if (ratio * frequency < nyquist)
            partials.emplace_back (ratio * frequency, rate, amplitude, decay);
    };

    switch (timbre)
    {
        case Timbre::bass:
            add (1.0, 0.8, 0.0);
            // A second, decaying partial at the same pitch makes the fundamental start at 1.0 and
            // settle at 0.8.
            add (1.0, 0.2, 8.0);
            add (2.0, 0.35, 2.0);
            add (3.0, 0.12, 4.0);
            attackSeconds = 0.005;
            break;

        case Timbre::piano:
            for (int h = 1; h <= 6; ++h)
                add (h, 1.0 / h, 1.2 + 0.9 * h);
            break;

        case Timbre::pad:
            for (int h = 1; h <= 8; ++h)
            {
                // Each harmonic is a pair detuned by 0.4 % either way, which beats slowly: at 220
                // Hz the two lie 1.76 Hz apart.
                add (h * 0.996, 0.4 / h, 0.0);
                add (h * 1.004, 0.4 / h, 0.0);
            }

            attackSeconds = 0.15;
            break;

        case Timbre::lead:
            // Odd harmonics at 1 / h are the spectrum of a square wave, cut off after the ninth.
            for (int h = 1; h <= 9; h += 2)
                add (h, 0.7 / h, 0.5);

            attackSeconds = 0.01;
            break;

        case Timbre::flute:
            add (1.0, 1.0, 0.0);
            add (2.0, 0.12, 0.0);
            attackSeconds = 0.06;
            break;

        case Timbre::bell:
            add (1.0, 1.0, 2.5);
            add (2.76, 0.5, 5.0);
            add (5.4, 0.25, 9.0);
            break;

        case Timbre::pluck:
            break;
    }

    // Karplus-Strong string for the pluck: a delay line of noise, averaged.
    std::vector<float> line;

    if (timbre == Timbre::pluck)
    {
        // The line holds one period: 440 Hz at 44100 gives 100 samples. Two is the least, as the
        // averaging needs a neighbour.
        line.resize (static_cast<size_t> (std::max (2.0, std::round (rate / frequency))));

        for (auto& value : line)
            value = noise();
    }

    // At least one frame, since the rise divides by it.
    const auto attack = std::max<int64_t> (seconds (attackSeconds), 1);

    for (int64_t i = 0; i < total; ++i)
    {
        double value = 0.0;

        if (timbre == Timbre::pluck)
        {
            const auto size = line.size();
            const auto index = static_cast<size_t> (i) % size;
            const auto next = (index + 1) % size;
            value = 0.8 * line[index];
            // Each pass replaces a sample by 0.996 times the mean of itself and its neighbour.
            // Fast changes average out sooner than slow ones, so the tone darkens as it dies away.
            line[index] = 0.498f * (line[index] + line[next]);
        }
        else
        {
            for (auto& partial : partials)
                value += partial.next();

            if (timbre == Timbre::flute)
                value += 0.04 * noise();
        }

        const auto rise = i < attack ? static_cast<double> (i) / static_cast<double> (attack) : 1.0;
        // Falls from 1 to 0 across the ring. Frames past `length` exist only when ring is above
        // zero, so the division holds.
        const auto release = i < length ? 1.0 : 1.0 - static_cast<double> (i - length) / static_cast<double> (ring);
        addAt (start + i, gain * static_cast<float> (value * rise * release));
    }
}

void SoundBuffer::addSweep (int64_t start, int64_t length, float gain, bool rising)
{
    onsets.push_back (start);
    double phase = 0.0;
    float low = 0.0f;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto x = static_cast<double> (i) / static_cast<double> (std::max<int64_t> (length, 1));
        const auto progress = rising ? x : 1.0 - x;
        // Squaring keeps the pitch low for longer: it runs between 200 and 2000 Hz but is only at
        // 650 Hz when progress is 0.5. A falling sweep goes through the same curve backwards.
        const auto frequency = 200.0 + 1800.0 * progress * progress;
        phase += twoPi * frequency / rate;

        // A one-pole low-pass whose corner rises with the sweep.
        const auto coefficient = static_cast<float> (0.02 + 0.5 * progress);
        low += coefficient * (noise() - low);

        const auto envelope = rising ? std::pow (x, 1.5) : std::pow (1.0 - x, 1.5);
        addAt (start + i, gain * static_cast<float> (envelope * (0.6 * low + 0.25 * std::sin (phase))));
    }
}

void SoundBuffer::addImpact (int64_t start, float gain)
{
    onsets.push_back (start);
    // As with the crash, the cut to the buffer's end lets the linear factor below bring the sound
    // to zero there.
    const auto length = std::min (seconds (1.2), getLength() - start);
    double phase = 0.0;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        phase += twoPi * (40.0 + 60.0 * std::exp (-t * 12.0)) / rate;
        const auto value = std::sin (phase) * std::exp (-t * 3.0) + 0.5 * noise() * std::exp (-t * 14.0);
        addAt (start + i, gain * static_cast<float> (value * (1.0 - static_cast<double> (i) / static_cast<double> (length))));
    }
}

void SoundBuffer::normalise (float peak)
{
    float largest = 0.0f;

    for (const auto value : data)
        largest = std::max (largest, std::abs (value));

    // A silent buffer is left as it is, which avoids dividing by zero. Otherwise quiet material is
    // raised to the peak just as loud material is lowered.
    if (largest > 0.0f)
        for (auto& value : data)
            value *= peak / largest;

    // The last 5 ms, or the whole buffer if shorter, fade to exactly zero, since i = 0 is the last
    // frame. Each further call would fade the end again.
    const auto fade = std::min<int64_t> (seconds (0.005), getLength());

    for (int64_t i = 0; i < fade; ++i)
        data[static_cast<size_t> (getLength() - 1 - i)] *= static_cast<float> (i) / static_cast<float> (fade);
}
