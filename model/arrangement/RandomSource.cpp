#include "RandomSource.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace
{
/*  glibc's TYPE_3 random(): an additive lagged-Fibonacci generator over 34
    words (r[i] = r[i-3] + r[i-31]) whose state is first filled by a
    Park-Miller step from the seed, then run 310 times before output starts.
    An unseeded rand() behaves as if seeded with 1.
*/
class GlibcRandom
{
public:
    explicit GlibcRandom (uint32_t seed)  { seed_ (seed); }

    int next() noexcept
    {
        const auto value = state[(index + 34 - 31) % 34] + state[(index + 34 - 3) % 34];
        state[index] = value;
        index = (index + 1) % 34;
        return static_cast<int> (value >> 1);
    }

private:
    void seed_ (uint32_t seed) noexcept
    {
        std::array<int32_t, 34> r {};
        r[0] = static_cast<int32_t> (seed == 0 ? 1 : seed);

        for (std::size_t i = 1; i < 31; ++i)
        {
            // 16807 * r[i-1] % 2147483647 without overflow (Schrage's method).
            const int64_t hi = r[i - 1] / 127773;
            const int64_t lo = r[i - 1] % 127773;
            auto word = 16807 * lo - 2836 * hi;
            if (word < 0)
                word += 2147483647;
            r[i] = static_cast<int32_t> (word);
        }

        for (std::size_t i = 31; i < 34; ++i)
            r[i] = r[i - 31];

        for (std::size_t i = 0; i < 34; ++i)
            state[i] = static_cast<uint32_t> (r[i]);

        index = 0;

        for (int i = 0; i < 310; ++i)
            next();
    }

    std::array<uint32_t, 34> state {};
    std::size_t index = 0;
};

GlibcRandom& generator()
{
    // Function-local so that it exists before any start-up table draws from it.
    static GlibcRandom instance { 1 };
    return instance;
}

long long& drawCount()
{
    static long long count = 0;
    return count;
}
} // namespace

int crtRand()
{
    ++drawCount();
    return generator().next();
}

void resetCrtRandToUnseeded()
{
    generator() = GlibcRandom { 1 };
    drawCount() = 0;
}

long long crtRandDrawCount()
{
    return drawCount();
}

void resetCrtRandToStartUp()
{
    resetCrtRandToUnseeded();

    for (int i = 0; i < crtRandStartUpDraws; ++i)
        crtRand();
}
