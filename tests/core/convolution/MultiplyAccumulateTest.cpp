/*
 * Checks that the multiply-accumulate kernels give the same bits as a plain scalar complex
 * product, and that the kernel choice and the processor probe behind it agree. Seeded random
 * spectra go through both the scalar reference and each kernel usable on this machine, and the
 * resulting accumulators are compared as raw memory. The remaining tests cover the choice by
 * vendor and AVX flag, the vendor read from a brand string, and the probe's stored results against
 * the compiler's builtins.
 */
#include "convolution/MultiplyAccumulate.h"
#include "convolution/ProcessorProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

using namespace halvox::velk;

namespace {

std::vector<float> randomFloats(std::size_t count, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    // Mixed magnitudes, so that rounding differences between operation orders would show.
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-20, 20);
    std::vector<float> v(count);
    for (float& f : v)
        f = std::ldexp(mantissa(rng), exponent(rng));
    return v;
}

// The complex product of each bin, added bin by bin, in plain scalar code.
std::vector<float> reference(std::vector<float> acc, const float* x, const float* h, std::uint64_t blocks)
{
    for (std::uint64_t b = 0; b < blocks; ++b) {
        for (std::uint64_t j = 0; j < splitBlockBins; ++j) {
            // Within a block the real parts come first, and the imaginary part of bin j lies
            // splitBlockBins floats after its real part.
            const std::uint64_t re = b * splitBlockFloats + j, im = re + splitBlockBins;
            // Each product is completed before it is added to the accumulator. Regrouping the sums
            // or fusing a multiply with an add would round differently and break the bitwise
            // comparison.
            const float productRe = x[re] * h[re] - x[im] * h[im];
            const float productIm = x[im] * h[re] + x[re] * h[im];
            acc[re] += productRe;
            acc[im] += productIm;
        }
    }
    return acc;
}

} // namespace

TEST(MultiplyAccumulate, KernelsAreBitIdenticalToEachOtherAndToTheComplexProduct)
{
    std::vector<MultiplyAccumulateKernel> kernels = {&multiplyAccumulateSse};
    // AVX instructions fault where the processor or system lacks them, so that kernel joins only
    // after the probe allows it.
    if (isAvxUsable)
        kernels.push_back(&multiplyAccumulateAvx);

    for (std::uint64_t blocks : {1u, 2u, 3u, 65u, 129u}) {
        // One float past an aligned start: the kernels must take any alignment.
        for (std::size_t offset : {0u, 1u}) {
            const std::size_t floats = blocks * splitBlockFloats;
            // The seeds keep the three inputs distinct: 65 blocks use 65, 165 and 265.
            const std::vector<float> xs = randomFloats(floats + offset, static_cast<std::uint32_t>(blocks));
            const std::vector<float> hs = randomFloats(floats + offset, static_cast<std::uint32_t>(blocks + 100));
            const std::vector<float> acc0 = randomFloats(floats + offset, static_cast<std::uint32_t>(blocks + 200));
            const std::vector<float> expected =
                reference(std::vector<float>(acc0.begin() + static_cast<long>(offset), acc0.end()), xs.data() + offset,
                          hs.data() + offset, blocks);
            for (MultiplyAccumulateKernel kernel : kernels) {
                std::vector<float> acc = acc0;
                // Twice, as the convolution accumulates partition after partition.
                kernel(acc.data() + offset, xs.data() + offset, hs.data() + offset, blocks);
                // The reference continues from its own first result, so both sides carry the
                // rounding of two passes.
                std::vector<float> twice = reference(expected, xs.data() + offset, hs.data() + offset, blocks);
                kernel(acc.data() + offset, xs.data() + offset, hs.data() + offset, blocks);
                // Comparing bytes also tells +0 from -0, which a float comparison would treat as
                // equal.
                EXPECT_EQ(std::memcmp(acc.data() + offset, twice.data(), floats * sizeof(float)), 0)
                    << "blocks " << blocks << " offset " << offset;
                if (offset > 0) {
                    EXPECT_EQ(acc[0], acc0[0]) << "wrote before its start";
                }
            }
        }
    }
}

TEST(MultiplyAccumulate, AvxOnlyOnAmdWithUsableAvx)
{
    // The choice depends only on its arguments, so these cases hold on any machine; no kernel runs
    // here.
    EXPECT_EQ(chooseMultiplyAccumulate(vendorAmd, true), &multiplyAccumulateAvx);
    EXPECT_EQ(chooseMultiplyAccumulate(vendorAmd, false), &multiplyAccumulateSse);
    EXPECT_EQ(chooseMultiplyAccumulate(vendorIntel, true), &multiplyAccumulateSse);
    EXPECT_EQ(chooseMultiplyAccumulate(vendorIntel, false), &multiplyAccumulateSse);
    EXPECT_EQ(chooseMultiplyAccumulate(vendorOther, true), &multiplyAccumulateSse);
    EXPECT_EQ(selectedMultiplyAccumulate(), chooseMultiplyAccumulate(processorVendor, isAvxUsable));
}

TEST(ProcessorProbe, VendorFromTheBrandString)
{
    EXPECT_EQ(processorVendorFromBrand("Intel(R) Core(TM)"), vendorIntel);
    EXPECT_EQ(processorVendorFromBrand("AMD EPYC 7B13 64-"), vendorAmd);
    EXPECT_EQ(processorVendorFromBrand("AMD Ryzen 9 5950X"), vendorAmd);
    // Leading spaces defeat the match: the vendor name must open the string.
    EXPECT_EQ(processorVendorFromBrand("       Intel(R) "), vendorOther);
    EXPECT_EQ(processorVendorFromBrand("Genuine"), vendorOther);
    EXPECT_EQ(processorVendorFromBrand(""), vendorOther);
}

TEST(ProcessorProbe, AgreesWithTheCompilersOwnProbe)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    EXPECT_EQ(isAvxUsable, static_cast<bool>(__builtin_cpu_supports("avx")));
    EXPECT_EQ(isAvxUsable, detectAvxUsable());
    EXPECT_EQ(processorVendor, detectProcessorVendor());
    if (__builtin_cpu_is("amd"))
        EXPECT_EQ(processorVendor, vendorAmd);
    else
        EXPECT_NE(processorVendor, vendorAmd);
#else
    // Elsewhere the flag must be false, which also keeps the AVX kernel out of the bitwise test.
    EXPECT_FALSE(isAvxUsable);
#endif
}
