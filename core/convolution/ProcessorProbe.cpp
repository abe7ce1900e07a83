/*
 * Asks the processor through CPUID who made it and whether AVX code can run, and keeps both
 * answers in two constants filled during static initialisation. On other architectures nothing is
 * probed: AVX counts as unusable and the vendor as other.
 */
#include "convolution/ProcessorProbe.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define HALVOX_HAS_CPUID 1
#endif

namespace halvox::velk {

bool detectAvxUsable()
{
#if defined(HALVOX_HAS_CPUID)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return false;
    const unsigned osxsave = 1u << 27;
    const unsigned avx = 1u << 28;
    if ((ecx & osxsave) == 0 || (ecx & avx) == 0)
        return false;
    // XGETBV is only valid once OSXSAVE is known to be set.
    std::uint32_t xcr0Low = 0, xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    // Both bits must be set: a low word of 7 passes, while 3 (bit 2 clear) returns false.
    const std::uint32_t sseAndAvxState = (1u << 1) | (1u << 2);
    return (xcr0Low & sseAndAvxState) == sseAndAvxState;
#else
    return false;
#endif
}

int processorVendorFromBrand(std::string_view brand)
{
    if (brand.starts_with("Intel"))
        return vendorIntel;
    if (brand.starts_with("AMD"))
        return vendorAmd;
    return vendorOther;
}

int detectProcessorVendor()
{
#if defined(HALVOX_HAS_CPUID)
    const unsigned highestExtended = __get_cpuid_max(0x80000000u, nullptr);
    // The brand string's first 16 characters live in leaf 0x80000002.
    if (highestExtended < 0x80000002u)
        return vendorOther;
    unsigned regs[4] = {0, 0, 0, 0};
    __cpuid(0x80000002u, regs[0], regs[1], regs[2], regs[3]);
    char brand[16];
    std::memcpy(brand, regs, sizeof brand);
    // A brand may fill all 16 characters with no terminator, so strnlen bounds the view.
    return processorVendorFromBrand(std::string_view(brand, strnlen(brand, sizeof brand)));
#else
    return vendorOther;
#endif
}

// Until these initialisers run, both constants read as zero, which is false and vendorIntel, so
// other static initialisers must not rely on them.
const bool isAvxUsable = detectAvxUsable();
const int processorVendor = detectProcessorVendor();

} // namespace halvox::velk
