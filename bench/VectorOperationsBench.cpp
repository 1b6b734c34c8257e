// The vector operations on 1 M-sample buffers beside a plain memcpy of the
// same bytes: each figure reads as a fraction of the memory-bandwidth limit.

#include "model/audio/VectorOperations.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// 2^20 floats of 4 bytes, so one buffer holds 4 MiB.
constexpr int samples = 1 << 20;

// Each benchmark builds its own set ahead of its timed loop, and the fills write every element, so
// neither allocation nor the first touch of the pages is timed.
struct Buffers
{
    std::vector<float> a = std::vector<float> (samples, 0.25f);
    std::vector<float> b = std::vector<float> (samples, -0.5f);
    std::vector<float> out = std::vector<float> (samples);
};

// buffersTouched counts buffers read plus buffers written per iteration, and must match the call
// being timed or its rate can't be compared with the others. An addition reads two and writes one:
// 3 x 4 MiB = 12 MiB per iteration.
void setBytes (benchmark::State& state, int buffersTouched)
{
    // The product is widened to 64 bits from its first factor; with three buffers, 171 iterations
    // already pass the range of a 32-bit int.
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * samples * static_cast<int64_t> (sizeof (float)) * buffersTouched);
}

void BM_Memcpy (benchmark::State& state)
{
    Buffers buffers;
    for (auto _ : state)
    {
        std::memcpy (buffers.out.data(), buffers.a.data(), samples * sizeof (float));
        // Makes the compiler assume the output is read, so it can't drop the stores as unused.
        benchmark::ClobberMemory();
    }
    setBytes (state, 2);
}

void BM_Zero (benchmark::State& state)
{
    Buffers buffers;
    for (auto _ : state)
    {
        vectorZero (buffers.out.data(), samples);
        benchmark::ClobberMemory();
    }
    setBytes (state, 1);
}

void BM_Set (benchmark::State& state)
{
    Buffers buffers;
    for (auto _ : state)
    {
        vectorSet (buffers.out.data(), 0.5f, samples);
        benchmark::ClobberMemory();
    }
    setBytes (state, 1);
}

void BM_Add (benchmark::State& state)
{
    Buffers buffers;
    for (auto _ : state)
    {
        vectorAdd (buffers.a.data(), buffers.b.data(), buffers.out.data(), samples);
        benchmark::ClobberMemory();
    }
    setBytes (state, 3);
}

void BM_Multiply (benchmark::State& state)
{
    Buffers buffers;
    for (auto _ : state)
    {
        vectorMultiply (buffers.a.data(), buffers.b.data(), buffers.out.data(), samples);
        benchmark::ClobberMemory();
    }
    setBytes (state, 3);
}

void BM_MultiplyByConstant (benchmark::State& state)
{
    Buffers buffers;
    for (auto _ : state)
    {
        vectorMultiplyByConstant (buffers.a.data(), 0.7f, buffers.out.data(), samples);
        benchmark::ClobberMemory();
    }
    setBytes (state, 2);
}

void BM_Abs (benchmark::State& state)
{
    Buffers buffers;
    for (auto _ : state)
    {
        // Reads b because its samples are negative; those of a would come out unchanged.
        vectorAbs (buffers.b.data(), buffers.out.data(), samples);
        benchmark::ClobberMemory();
    }
    setBytes (state, 2);
}

void BM_Max (benchmark::State& state)
{
    Buffers buffers;
    float result = 0.0f;
    for (auto _ : state)
    {
        vectorMax (buffers.a.data(), &result, samples);
        // The only output is one scalar, so it is this value that must be kept alive.
        benchmark::DoNotOptimize (result);
    }
    setBytes (state, 1);
}

void BM_Ramp (benchmark::State& state)
{
    Buffers buffers;
    for (auto _ : state)
    {
        vectorRamp (1.0f, -1.0f / samples, buffers.out.data(), samples);
        benchmark::ClobberMemory();
    }
    setBytes (state, 1);
}

void BM_LinearInterpolate (benchmark::State& state)
{
    Buffers buffers;
    std::vector<float> positions (samples);
    // Filled once, untimed. With steps of 0.9 the last position is about 943,717, inside the
    // source buffer.
    vectorRamp (0.0f, 0.9f, positions.data(), samples);
    for (auto _ : state)
    {
        linearInterpolate (positions.data(), buffers.a.data(), samples, buffers.out.data(), samples);
        benchmark::ClobberMemory();
    }
    setBytes (state, 3);
}
} // namespace

// Registered first, so the memcpy baseline heads the report.
BENCHMARK (BM_Memcpy);
BENCHMARK (BM_Zero);
BENCHMARK (BM_Set);
BENCHMARK (BM_Add);
BENCHMARK (BM_Multiply);
BENCHMARK (BM_MultiplyByConstant);
BENCHMARK (BM_Abs);
BENCHMARK (BM_Max);
BENCHMARK (BM_Ramp);
BENCHMARK (BM_LinearInterpolate);
