#pragma once

#include <cstddef>
#include <vector>

namespace hvxdata {

// Band-limited resampling of responses of one length with a Kaiser-windowed sinc. The pass
// band ends at 95 % of the lower Nyquist frequency; the output has ceil(n * outRate / inRate)
// samples. The kernel is worked out once, for every response of that length.
class Resampler {
public:
    Resampler(std::size_t inputLength, double inRate, double outRate);

    std::vector<double> operator()(const std::vector<double>& input) const;
    std::size_t outputLength() const { return taps.size(); }

private:
    struct Tap {
        std::size_t first = 0;
        std::vector<double> weights;
    };
    std::size_t inputLength;
    bool identity;
    std::vector<Tap> taps;
};

} // namespace hvxdata
