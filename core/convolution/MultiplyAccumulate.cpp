/*
 * Adds the bin-by-bin complex product of two split spectra to an accumulator, through an SSE and
 * an AVX kernel that do the same arithmetic in the same order. The selector hands the probe's
 * vendor and AVX flag to a pure choice function and caches the pointer it returns. The kernels
 * only ever add, so whoever starts a new sum must clear acc first.
 */
#include "convolution/MultiplyAccumulate.h"

#include "convolution/ProcessorProbe.h"

#include <immintrin.h>

namespace halvox::velk {

void multiplyAccumulateSse(float* acc, const float* x, const float* h, std::uint64_t blocks)
{
    for (std::uint64_t b = 0; b < blocks; ++b, acc += splitBlockFloats, x += splitBlockFloats, h += splitBlockFloats) {
        // Two passes cover a block: j = 0 takes real parts 0 to 3 and imaginary parts at floats 8
        // to 11, j = 4 the rest.
        for (std::uint64_t j = 0; j < splitBlockBins; j += 4) {
            const __m128 xr = _mm_loadu_ps(x + j);
            const __m128 xi = _mm_loadu_ps(x + splitBlockBins + j);
            const __m128 hr = _mm_loadu_ps(h + j);
            const __m128 hi = _mm_loadu_ps(h + splitBlockBins + j);
            const __m128 re = _mm_sub_ps(_mm_mul_ps(xr, hr), _mm_mul_ps(xi, hi));
            const __m128 im = _mm_add_ps(_mm_mul_ps(xi, hr), _mm_mul_ps(xr, hi));
            _mm_storeu_ps(acc + j, _mm_add_ps(_mm_loadu_ps(acc + j), re));
            _mm_storeu_ps(acc + splitBlockBins + j, _mm_add_ps(_mm_loadu_ps(acc + splitBlockBins + j), im));
        }
    }
}

// The target attribute enables AVX for this function alone, so the other functions here gain no
// AVX instructions from it.
__attribute__((target("avx"))) void multiplyAccumulateAvx(float* acc, const float* x, const float* h,
                                                          std::uint64_t blocks)
{
    static_assert(splitBlockBins == 8, "one AVX register per half block");
    for (std::uint64_t b = 0; b < blocks; ++b, acc += splitBlockFloats, x += splitBlockFloats, h += splitBlockFloats) {
        const __m256 xr = _mm256_loadu_ps(x);
        const __m256 xi = _mm256_loadu_ps(x + splitBlockBins);
        const __m256 hr = _mm256_loadu_ps(h);
        const __m256 hi = _mm256_loadu_ps(h + splitBlockBins);
        const __m256 re = _mm256_sub_ps(_mm256_mul_ps(xr, hr), _mm256_mul_ps(xi, hi));
        const __m256 im = _mm256_add_ps(_mm256_mul_ps(xi, hr), _mm256_mul_ps(xr, hi));
        _mm256_storeu_ps(acc, _mm256_add_ps(_mm256_loadu_ps(acc), re));
        _mm256_storeu_ps(acc + splitBlockBins, _mm256_add_ps(_mm256_loadu_ps(acc + splitBlockBins), im));
    }
}

MultiplyAccumulateKernel chooseMultiplyAccumulate(int vendor, bool avxUsable)
{
    return vendor == vendorAmd && avxUsable ? &multiplyAccumulateAvx : &multiplyAccumulateSse;
}

MultiplyAccumulateKernel selectedMultiplyAccumulate()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const MultiplyAccumulateKernel kernel = chooseMultiplyAccumulate(processorVendor, isAvxUsable);
    return kernel;
}

} // namespace halvox::velk
