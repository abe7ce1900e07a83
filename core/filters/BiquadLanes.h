#pragma once

#include "filters/IGenericBiquadFilter.h"

#include <xmmintrin.h>

namespace halvox::velk {

// Four biquads side by side in the lanes of one SSE register, each with its own
// coefficients, input gain and state. A lane performs the operations of GenericBiquadFilter's
// recursion in the same order, so it yields the same floats; what it gains is that four
// independent recursions overlap instead of each waiting on its own previous sample.
class BiquadLanes {
public:
    static constexpr int count = 4;

    BiquadLanes() { silence(); }

    // Every lane outputs zero until it is set.
    void silence()
    {
        b0 = b1 = b2 = a1 = a2 = gain = _mm_setzero_ps();
        reset();
    }

    void setLane(int lane, const BiquadCoefficients& c, float inputGain)
    {
        put(b0, lane, c.b0);
        put(b1, lane, c.b1);
        put(b2, lane, c.b2);
        put(a1, lane, c.a1);
        put(a2, lane, c.a2);
        put(gain, lane, inputGain);
    }

    // Clears the state of every lane.
    void reset() { z1 = z2 = _mm_setzero_ps(); }

    // One sample per lane, transposed direct form II. With `unityGain` the caller vouches that
    // every lane's input gain is 1, whose product would hand back the input unchanged.
    template <bool unityGain = false>
    __m128 step(__m128 input)
    {
        const __m128 x = unityGain ? input : _mm_mul_ps(input, gain);
        const __m128 y = _mm_add_ps(_mm_mul_ps(b0, x), z1);
        z1 = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(b1, x), z2), _mm_mul_ps(a1, y));
        z2 = _mm_sub_ps(_mm_mul_ps(b2, x), _mm_mul_ps(a2, y));
        return y;
    }

    // The step for an input of zero in every lane: the values step(0) gives (a zero's sign
    // aside), without the products of the input, so the recursion waits on one product and
    // one difference per sample.
    __m128 stepWithoutInput()
    {
        const __m128 y = z1;
        z1 = _mm_sub_ps(z2, _mm_mul_ps(a1, y));
        z2 = _mm_sub_ps(_mm_setzero_ps(), _mm_mul_ps(a2, y));
        return y;
    }

    // Whether every lane's state is exactly zero, so that a zero input keeps its output zero.
    bool isAtRest() const
    {
        const __m128 zero = _mm_setzero_ps();
        return _mm_movemask_ps(_mm_or_ps(_mm_cmpneq_ps(z1, zero), _mm_cmpneq_ps(z2, zero))) == 0;
    }

private:
    static void put(__m128& v, int lane, float value)
    {
        alignas(16) float lanes[count];
        _mm_store_ps(lanes, v);
        lanes[lane] = value;
        v = _mm_load_ps(lanes);
    }

    __m128 b0, b1, b2, a1, a2, gain;
    __m128 z1, z2;
};

} // namespace halvox::velk
