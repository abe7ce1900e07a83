/*
 * Computes biquad coefficients from normalised frequency, quality and gain; GenericBiquadFilter
 * calls the design it was instantiated with when a parameter has changed. The designs keep no
 * state and share one signature, so they are interchangeable as template arguments. The low-pass,
 * high-pass, plain low shelf and peak build on the tangent K, the sloped shelves on the terms from
 * shelfTerms. Both routes divide a0 out, because the filter's recursion never reads it.
 */
#include "filters/GenericBiquadFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvox::velk {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// The tangent grows without bound as n nears 0.5; the filter's limit of 0.458 keeps it at about
// 7.5 or less.
float tanOf(float n) { return std::tan(pi * n); }

// The sign of the gain is dropped, so the result is at least 1: 6 dB and -6 dB both give about 2.
// Callers pick boost or cut by the sign themselves.
float linearMagnitude(float gainDb) { return std::pow(10.0f, std::fabs(gainDb) / 20.0f); }

// Takes the a terms before the b terms; c.a0 keeps its default of 1.
BiquadCoefficients normalised(float a0, float a1, float a2, float b0, float b1, float b2)
{
    BiquadCoefficients c;
    c.b0 = b0 / a0;
    c.b1 = b1 / a0;
    c.b2 = b2 / a0;
    c.a1 = a1 / a0;
    c.a2 = a2 / a0;
    return c;
}

// The sloped shelves unpack these fields by position, so their order matters.
struct CookbookShelfTerms {
    float A, cosW0, twoSqrtAAlpha;
};

CookbookShelfTerms shelfTerms(float n, float q, float gainDb)
{
    const float A = std::sqrt(std::pow(10.0f, gainDb / 20.0f));
    const float w0 = 2.0f * pi * n;
    const float S = std::min(1.0f / q, 10.0f);
    // For 12 dB and q = 0.1, A is about 2 and S is 10, giving roughly 2.5 * -0.9 + 2 = -0.25,
    // which takes the fallback below. At 0 dB the same q gives 0.2 and is kept.
    float radicand = (A + 1.0f / A) * (1.0f / S - 1.0f) + 2.0f;
    // Slopes above 1 at large gains drive this below zero, where the design has no real
    // solution (and at zero its poles sit on the unit circle). Such a shelf falls back to
    // slope 1, the steepest one that stays monotonic, whose radicand is 2.
    if (!(radicand > 0.0f))
        radicand = 2.0f;
    const float alpha = static_cast<float>(static_cast<double>(std::sin(w0) / 2.0f) *
                                           static_cast<double>(std::sqrt(radicand)));
    return {A, std::cos(w0), 2.0f * std::sqrt(A) * alpha};
}

} // namespace

// The gain is 1 at DC. With n = 0.25 and q = 0.5, K is 1 and N is 0.25, so b becomes 0.25, 0.5,
// 0.25 and both a terms vanish. q must not be 0, as K is divided by it.
BiquadCoefficients LowpassBiquad::design(float n, float q, float)
{
    const float K = tanOf(n);
    const float K2 = K * K;
    const float N = 1.0f / (1.0f + K / q + K2);
    BiquadCoefficients c;
    c.b0 = K2 * N;
    c.b1 = 2.0f * K2 * N;
    c.b2 = K2 * N;
    c.a1 = 2.0f * (K2 - 1.0f) * N;
    c.a2 = (1.0f - K / q + K2) * N;
    return c;
}

// Same denominator as the low-pass, but the b terms add up to 0, which blocks DC.
BiquadCoefficients HighpassBiquad::design(float n, float q, float)
{
    const float K = tanOf(n);
    const float K2 = K * K;
    const float N = 1.0f / (1.0f + K / q + K2);
    BiquadCoefficients c;
    c.b0 = N;
    c.b1 = -2.0f * N;
    c.b2 = N;
    c.a1 = 2.0f * (K2 - 1.0f) * N;
    c.a2 = (1.0f - K / q + K2) * N;
    return c;
}

// Gain at DC is V for a boost and 1 / V for a cut, and 1 at half the sample rate.
BiquadCoefficients LowShelfBiquad::design(float n, float, float gainDb)
{
    const float K = tanOf(n);
    const float K2 = K * K;
    const float V = linearMagnitude(gainDb);
    const float sqrt2 = std::sqrt(2.0f);
    const float sqrt2V = std::sqrt(2.0f * V);
    BiquadCoefficients c;
    if (gainDb >= 0.0f) {
        const float N = 1.0f / (1.0f + sqrt2 * K + K2);
        c.b0 = (1.0f + sqrt2V * K + V * K2) * N;
        c.b1 = 2.0f * (V * K2 - 1.0f) * N;
        c.b2 = (1.0f - sqrt2V * K + V * K2) * N;
        c.a1 = 2.0f * (K2 - 1.0f) * N;
        c.a2 = (1.0f - sqrt2 * K + K2) * N;
    } else {
        // A cut swaps the boost's numerator and denominator, so equal boost and cut cancel each
        // other.
        const float N = 1.0f / (1.0f + sqrt2V * K + V * K2);
        c.b0 = (1.0f + sqrt2 * K + K2) * N;
        c.b1 = 2.0f * (K2 - 1.0f) * N;
        c.b2 = (1.0f - sqrt2 * K + K2) * N;
        c.a1 = 2.0f * (V * K2 - 1.0f) * N;
        c.a2 = (1.0f - sqrt2V * K + V * K2) * N;
    }
    return c;
}

// The gain reaches V (or 1 / V for a cut) at n and returns to 1 at DC and at half the sample rate.
// V scales only the K / q term, in the numerator for a boost and in the denominator for a cut.
BiquadCoefficients PeakBiquad::design(float n, float q, float gainDb)
{
    const float K = tanOf(n);
    const float K2 = K * K;
    const float V = linearMagnitude(gainDb);
    BiquadCoefficients c;
    if (gainDb >= 0.0f) {
        const float N = 1.0f / (1.0f + K / q + K2);
        c.b0 = (1.0f + V * K / q + K2) * N;
        c.b1 = 2.0f * (K2 - 1.0f) * N;
        c.b2 = (1.0f - V * K / q + K2) * N;
        c.a1 = 2.0f * (K2 - 1.0f) * N;
        c.a2 = (1.0f - K / q + K2) * N;
    } else {
        const float N = 1.0f / (1.0f + V * K / q + K2);
        c.b0 = (1.0f + K / q + K2) * N;
        c.b1 = 2.0f * (K2 - 1.0f) * N;
        c.b2 = (1.0f - K / q + K2) * N;
        c.a1 = 2.0f * (K2 - 1.0f) * N;
        c.a2 = (1.0f - V * K / q + K2) * N;
    }
    return c;
}

// A carries the sign of the gain, so one formula covers boost and cut; the gain at DC is A
// squared.
BiquadCoefficients SlopedLowShelfBiquad::design(float n, float q, float gainDb)
{
    const auto [A, cw, t] = shelfTerms(n, q, gainDb);
    return normalised((A + 1.0f) + (A - 1.0f) * cw + t, -2.0f * ((A - 1.0f) + (A + 1.0f) * cw),
                      (A + 1.0f) + (A - 1.0f) * cw - t, A * ((A + 1.0f) - (A - 1.0f) * cw + t),
                      2.0f * A * ((A - 1.0f) - (A + 1.0f) * cw), A * ((A + 1.0f) - (A - 1.0f) * cw - t));
}

// The low shelf mirrored in frequency: the cosine changes sign, and so do a1 and b1.
BiquadCoefficients SlopedHighShelfBiquad::design(float n, float q, float gainDb)
{
    const auto [A, cw, t] = shelfTerms(n, q, gainDb);
    return normalised((A + 1.0f) - (A - 1.0f) * cw + t, 2.0f * ((A - 1.0f) - (A + 1.0f) * cw),
                      (A + 1.0f) - (A - 1.0f) * cw - t, A * ((A + 1.0f) + (A - 1.0f) * cw + t),
                      -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cw), A * ((A + 1.0f) + (A - 1.0f) * cw - t));
}

} // namespace halvox::velk
