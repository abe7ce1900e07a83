/*
 * Computes the gain of each Ambisonic channel for one direction, in either of two conventions.
 * Both encoders take their sines and cosines from termsOf, fill a zeroed array of 16 order by
 * order and let copyFirst hand the first n entries to the caller. They hold no state, so calls do
 * not depend on one another. The conventions differ in channel order and in the scale of the
 * components.
 */
#include "ambisonics/AmbisonicsField.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace halvox::velk {

namespace {
constexpr float sqrt3Over2 = 0.8660254f;
constexpr float sqrt5Over8 = 0.7905694f;
constexpr float sqrt15Over2 = 1.9364917f;
constexpr float sqrt3Over8 = 0.6123724f;
constexpr float invSqrt2 = 0.70710677f;
constexpr float sqrt135Over256 = 0.7261844f;
constexpr float threeSqrt3Over2 = 2.5980762f;

// The trigonometric terms both conventions are built from.
struct Terms {
    float cE, sE, s2E;
    float sA, cA, s2A, c2A, s3A, c3A;
};

Terms termsOf(float a, float e)
{
    // Aggregate initialisation goes by position, so this order has to match the members of Terms.
    return {std::cos(e),          std::sin(e),          std::sin(2.0f * e),
            std::sin(a),          std::cos(a),          std::sin(2.0f * a),
            std::cos(2.0f * a),   std::sin(3.0f * a),   std::cos(3.0f * a)};
}

// For n = 6 the second-order block has filled nine entries, and six are written.
void copyFirst(const std::array<float, maxAmbisonicChannels>& all, std::uint64_t n, float* weights)
{
    std::copy_n(all.begin(), std::min<std::uint64_t>(n, maxAmbisonicChannels), weights);
}
} // namespace

void AmbixAmbisonicsField::computeWeights(float a, float e, std::uint64_t n, float* weights) const
{
    const Terms t = termsOf(a, e);
    std::array<float, maxAmbisonicChannels> w{};
    // Directly left at ear level (a = pi/2, e = 0) the first four are 1, 1, 0, 0.
    w[0] = 1.0f;
    w[1] = t.cE * t.sA;
    w[2] = t.sE;
    w[3] = t.cE * t.cA;
    if (n > 4) {
        const float cE2 = t.cE * t.cE;
        w[4] = sqrt3Over2 * cE2 * t.s2A;
        w[5] = sqrt3Over2 * t.s2E * t.sA;
        w[6] = (3.0f * t.sE * t.sE - 1.0f) / 2.0f;
        w[7] = sqrt3Over2 * t.s2E * t.cA;
        w[8] = sqrt3Over2 * cE2 * t.c2A;
    }
    if (n > 9) {
        const float cE2 = t.cE * t.cE;
        const float cE3 = cE2 * t.cE;
        const float sE2 = t.sE * t.sE;
        w[9] = sqrt5Over8 * cE3 * t.s3A;
        w[10] = sqrt15Over2 * t.sE * cE2 * t.s2A;
        w[11] = sqrt3Over8 * t.cE * (5.0f * sE2 - 1.0f) * t.sA;
        // With the source overhead cE is 0, so of the third order only this channel remains, at (5
        // - 3) / 2 = 1.
        w[12] = t.sE * (5.0f * sE2 - 3.0f) / 2.0f;
        w[13] = sqrt3Over8 * t.cE * (5.0f * sE2 - 1.0f) * t.cA;
        w[14] = sqrt15Over2 * t.sE * cE2 * t.c2A;
        w[15] = sqrt5Over8 * cE3 * t.c3A;
    }
    copyFirst(w, n, weights);
}

void FumaAmbisonicsField::computeWeights(float a, float e, std::uint64_t n, float* weights) const
{
    const Terms t = termsOf(a, e);
    std::array<float, maxAmbisonicChannels> w{};
    w[0] = invSqrt2;     // W
    // The same three values as ambiX channels 3, 1 and 2, in another order.
    w[1] = t.cE * t.cA;  // X
    w[2] = t.cE * t.sA;  // Y
    w[3] = t.sE;         // Z
    if (n > 4) {
        const float cE2 = t.cE * t.cE;
        w[4] = (3.0f * t.sE * t.sE - 1.0f) / 2.0f; // R
        w[5] = t.cA * t.s2E;                       // S
        w[6] = t.sA * t.s2E;                       // T
        w[7] = t.c2A * cE2;                        // U
        w[8] = t.s2A * cE2;                        // V
    }
    if (n > 9) {
        const float cE2 = t.cE * t.cE;
        const float cE3 = cE2 * t.cE;
        const float sE2 = t.sE * t.sE;
        w[9] = t.sE * (5.0f * sE2 - 3.0f) / 2.0f;                      // K
        // At the peak, where cE^2 = 4/15, cosine times bracket is about 1.377, and the factor
        // brings that to 1.
        w[10] = sqrt135Over256 * t.cE * (5.0f * sE2 - 1.0f) * t.cA;    // L
        w[11] = sqrt135Over256 * t.cE * (5.0f * sE2 - 1.0f) * t.sA;    // M
        w[12] = threeSqrt3Over2 * t.sE * cE2 * t.c2A;                  // N
        w[13] = threeSqrt3Over2 * t.sE * cE2 * t.s2A;                  // O
        w[14] = cE3 * t.c3A;                                           // P
        w[15] = cE3 * t.s3A;                                           // Q
    }
    copyFirst(w, n, weights);
}

} // namespace halvox::velk
