#pragma once

#include <mutex>

namespace halvox::velk::fft {

// FFTW's planner is not thread-safe, so every plan in the process is made under this lock.
std::mutex& fftwPlannerMutex();

} // namespace halvox::velk::fft
