#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace halvox::test {

// Uniform noise in [-1, 1]; the seed makes a run repeatable.
inline std::vector<float> noise(std::size_t frames, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(frames);
    for (auto& s : x)
        s = value(random);
    return x;
}

} // namespace halvox::test
