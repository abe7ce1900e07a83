#pragma once

#include <string_view>

namespace halvox::velk {

// Processor vendors as the kernel choice sees them.
enum ProcessorVendor : int { vendorIntel = 0, vendorAmd = 1, vendorOther = 2 };

// True when the processor has AVX and the operating system saves the AVX state
// (CPUID leaf 1 OSXSAVE and AVX, XCR0 with the SSE and AVX bits).
bool detectAvxUsable();

// The vendor from the first 16 characters of the processor brand string.
int detectProcessorVendor();

// The vendor a brand string names: "Intel..." is Intel, "AMD..." is AMD, anything else other.
int processorVendorFromBrand(std::string_view brand);

// Probed once while the module loads, read only afterwards.
extern const bool isAvxUsable;
extern const int processorVendor;

} // namespace halvox::velk
