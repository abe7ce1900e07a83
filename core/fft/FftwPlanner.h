#pragma once

#include <fftw3.h>

#include <mutex>

namespace halvox::velk::fft {

// FFTW's planner is not thread-safe, so every plan in the process is made under this lock.
std::mutex& fftwPlannerMutex();

// A forward and backward plan come as a pair: when either could not be made, the other is
// destroyed and std::runtime_error thrown. Under the planner's lock.
void requireBothPlans(fftwf_plan forward, fftwf_plan backward);

} // namespace halvox::velk::fft
