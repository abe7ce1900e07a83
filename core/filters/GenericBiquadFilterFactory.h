/*
 * Declares the interface through which callers obtain biquad filters without naming the filter
 * templates, and its standard implementation. A caller passes an owning pointer, which receives a
 * new filter with its state cleared and its input gain at 1. From then on the caller drives the
 * filter through IGenericBiquadFilter; the factory keeps no link to it.
 */
#pragma once

#include "filters/IGenericBiquadFilter.h"

#include <memory>

namespace halvox::velk {

// Makes the filters of the audio core. Stateless: create one where it is needed.
class IGenericBiquadFilterFactory {
public:
    // Lets an owner delete a factory through a pointer to this interface.
    virtual ~IGenericBiquadFilterFactory() = default;
    // The smooth variants ramp changes of the input gain, which suits gains that move while audio
    // runs. During a ramp getSteadyResponse returns false, so such a filter has to go through
    // process. gainDb does not shape a low- or high-pass.
    virtual void createSmoothLowpass(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate,
                                     float frequency, float q, float gainDb) const = 0;
    virtual void createSmoothHighpass(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate,
                                      float frequency, float q, float gainDb) const = 0;
    // From here on the input gain changes at once, so getSteadyResponse succeeds at any time. q
    // should be above 0: it reaches the filter as given, while the floor of 0.0001 is applied by
    // setQ.
    virtual void createLowpass(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate, float frequency,
                               float q, float gainDb) const = 0;
    virtual void createHighpass(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate, float frequency,
                                float q, float gainDb) const = 0;
    // The shape is fixed, so q has no effect on the sound.
    virtual void createLowShelf(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate, float frequency,
                                float q, float gainDb) const = 0;
    // The sloped shelves read q as the inverse of the slope, and gainDb may be negative for a cut.
    virtual void createSlopedHighShelf(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate,
                                       float frequency, float q, float gainDb) const = 0;
    virtual void createSlopedLowShelf(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate,
                                      float frequency, float q, float gainDb) const = 0;
};

// Has no fields, so calls do not influence one another and one object can serve several owners.
class GenericBiquadFilterFactory : public IGenericBiquadFilterFactory {
public:
    void createSmoothLowpass(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate, float frequency,
                             float q, float gainDb) const override;
    void createSmoothHighpass(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate, float frequency,
                              float q, float gainDb) const override;
    void createLowpass(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate, float frequency, float q,
                       float gainDb) const override;
    void createHighpass(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate, float frequency, float q,
                        float gainDb) const override;
    void createLowShelf(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate, float frequency, float q,
                        float gainDb) const override;
    void createSlopedHighShelf(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate, float frequency,
                               float q, float gainDb) const override;
    void createSlopedLowShelf(std::unique_ptr<IGenericBiquadFilter>& out, double sampleRate, float frequency,
                              float q, float gainDb) const override;
};

} // namespace halvox::velk
