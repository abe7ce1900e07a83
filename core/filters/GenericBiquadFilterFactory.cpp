/*
 * Builds biquad filters by pairing a type for the input gain with a coefficient design, both fixed
 * at compile time. Each create method only names its pair and hands its arguments to make, which
 * constructs the filter and stores it in out. No coefficients are computed here; the filter
 * designs them when they are first needed.
 */
#include "filters/GenericBiquadFilterFactory.h"

#include "filters/GenericBiquadFilter.h"

namespace halvox::velk {

namespace {
// The new filter is built before out lets go of the one it held. The constructor limits the
// frequency to 0.458 of the sample rate, so 30000 Hz at 48000 Hz becomes 21984 Hz.
template <typename V, typename Kind>
void make(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate, float frequency, float q, float gainDb)
{
    out = std::make_unique<GenericBiquadFilter<V, Kind>>(static_cast<float>(sampleRate), frequency, q, gainDb);
}
using Smooth = tamb::SmoothValue<float>;
using Hard = tamb::HardValue<float>;
} // namespace

// Smooth affects only the input gain, which ramps over 5 ms; a new frequency or q still takes hold
// at once.
void GenericBiquadFilterFactory::createSmoothLowpass(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate,
                                                     float frequency, float q, float gainDb) const
{
    make<Smooth, LowpassBiquad>(out, sampleRate, frequency, q, gainDb);
}

void GenericBiquadFilterFactory::createSmoothHighpass(std::unique_ptr<IGenericBiquadFilter>& out,
                                                      double sampleRate, float frequency, float q,
                                                      float gainDb) const
{
    make<Smooth, HighpassBiquad>(out, sampleRate, frequency, q, gainDb);
}

// With Hard, an input gain set between two blocks applies in full from the next sample.
void GenericBiquadFilterFactory::createLowpass(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate,
                                               float frequency, float q, float gainDb) const
{
    make<Hard, LowpassBiquad>(out, sampleRate, frequency, q, gainDb);
}

void GenericBiquadFilterFactory::createHighpass(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate,
                                                float frequency, float q, float gainDb) const
{
    make<Hard, HighpassBiquad>(out, sampleRate, frequency, q, gainDb);
}

// q is stored in the filter, but this design does not read it.
void GenericBiquadFilterFactory::createLowShelf(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate,
                                                float frequency, float q, float gainDb) const
{
    make<Hard, LowShelfBiquad>(out, sampleRate, frequency, q, gainDb);
}

// Here q sets the slope as 1 / q, limited to 10: q = 2 gives a slope of 0.5, so a larger q makes a
// gentler shelf.
void GenericBiquadFilterFactory::createSlopedHighShelf(std::unique_ptr<IGenericBiquadFilter>& out,
                                                       double sampleRate, float frequency, float q,
                                                       float gainDb) const
{
    make<Hard, SlopedHighShelfBiquad>(out, sampleRate, frequency, q, gainDb);
}

void GenericBiquadFilterFactory::createSlopedLowShelf(std::unique_ptr<IGenericBiquadFilter>& out,
                                                      double sampleRate, float frequency, float q,
                                                      float gainDb) const
{
    make<Hard, SlopedLowShelfBiquad>(out, sampleRate, frequency, q, gainDb);
}

} // namespace halvox::velk
