/*
 * Resamples by precomputing, for each output sample, the first input index it reads and a run of
 * weights. The constructor does all the kernel work, and each call is then a plain weighted sum
 * that changes no state, so one object serves many responses of the same length. Equal rates
 * bypass the kernel.
 */
#include "Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace hvxdata {

namespace {

double besselI0(double x)
{
    // Power series in which each term is the previous one times (x / 2k) squared. It stops once a
    // term no longer matters at double precision.
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 64; ++k) {
        const double f = x / (2.0 * k);
        term *= f * f;
        sum += term;
        if (term < 1e-17 * sum)
            break;
    }
    return sum;
}

} // namespace

Resampler::Resampler(std::size_t n, double inRate, double outRate) : inputLength(n), identity(inRate == outRate)
{
    if (identity) {
        // The entries stay empty and serve only to make outputLength right.
        taps.resize(n);
        return;
    }
    constexpr double beta = 8.6;         // about 90 dB stop-band rejection
    constexpr double zeroCrossings = 24; // per side of the kernel
    // The lower of the two rates sets the limit, which prevents aliasing when going down: 48000 to
    // 24000 gives 0.475, and the kernel widens to about 50.5 input samples per side.
    const double cutoff = 0.95 * std::min(inRate, outRate) / inRate; // relative to the input Nyquist
    const double halfWidth = zeroCrossings / cutoff;                  // in input samples
    const double norm = besselI0(beta);
    const auto outLength = static_cast<std::size_t>(std::ceil(static_cast<double>(n) * outRate / inRate));

    taps.resize(outLength);
    for (std::size_t m = 0; m < outLength; ++m) {
        const double t = static_cast<double>(m) * inRate / outRate;
        // Clipping to the input's range treats samples outside it as zero; weights are not
        // rescaled at the edges.
        const long first = std::max(0L, static_cast<long>(std::ceil(t - halfWidth)));
        const long last = std::min(static_cast<long>(n) - 1, static_cast<long>(std::floor(t + halfWidth)));
        auto& tap = taps[m];
        tap.first = static_cast<std::size_t>(first);
        for (long k = first; k <= last; ++k) {
            const double u = t - static_cast<double>(k);
            const double r = u / halfWidth;
            // The clamp keeps rounding at the kernel's edge from putting a negative number under
            // the root.
            const double window = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
            const double x = std::numbers::pi * cutoff * u;
            const double sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(x) / x;
            // The cutoff factor offsets the wider kernel, so the pass band keeps a gain of about
            // 1.
            tap.weights.push_back(cutoff * sinc * window);
        }
    }
}

std::vector<double> Resampler::operator()(const std::vector<double>& input) const
{
    // The stored indices fit one input length, and a shorter input would be read past its end.
    if (input.size() != inputLength)
        throw std::invalid_argument("resampler built for another response length");
    if (identity)
        return input;
    std::vector<double> out(taps.size(), 0.0);
    for (std::size_t m = 0; m < taps.size(); ++m) {
        double acc = 0.0;
        const auto& tap = taps[m];
        for (std::size_t j = 0; j < tap.weights.size(); ++j)
            acc += input[tap.first + j] * tap.weights[j];
        out[m] = acc;
    }
    return out;
}

} // namespace hvxdata
