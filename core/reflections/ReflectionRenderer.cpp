#include "reflections/ReflectionRenderer.h"

#include "binaural/FixedRampProcessor.h"
#include "binaural/IBinauralComponentFactory.h"
#include "binaural/StereoProcessor.h"
#include "data/IHrir.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "parameters/IParameterSet.h"

#include <algorithm>

namespace halvox::velk {

namespace {
constexpr float q = 0.707f;
constexpr std::uint64_t rampLength = 15;
constexpr int linearRamp = 0;
} // namespace

ReflectionRenderer::ReflectionRenderer(float sampleRate, std::uint64_t n, bool stereoOutput,
                                       const ISpatialParameterSetView& v, const IHrir& set,
                                       std::unique_ptr<IReflectionMechanic> m,
                                       const IBinauralComponentFactory& components,
                                       const IGenericBiquadFilterFactory& filters,
                                       const IFixedRampProcessorFactory& ramps)
    : responseLength(n), delayLimit(n - std::min<std::uint64_t>(n, set.getHrirLength())), stereo(stereoOutput),
      hrir(set), view(v), mechanic(std::move(m)), work(2, n), accumulators{MultichannelBuffer(2, n), MultichannelBuffer(2, n)}
{
    mechanic->getReflections(list);
    filters.createSmoothLowpass(lowpass[0], sampleRate, 20000.0f, q, 0.0f);
    filters.createSmoothLowpass(lowpass[1], sampleRate, 10000.0f, q, 0.0f);
    filters.createSmoothHighpass(highpass, sampleRate, 20.0f, q, 0.0f);
    shifter = std::make_unique<SampleShifter>(2, n);
    // Each head response fades to zero over the 15 samples that end at its length.
    ramps.create(ramp, hrir.getHrirLength(), rampLength, 1.0f, linearRamp);
    components.createStereoProcessor(stereoProcessor, hrir.getHrirLength(), sampleRate);
}

ReflectionRenderer::~ReflectionRenderer() = default;

void ReflectionRenderer::process(MultichannelBuffer& response)
{
    mechanic->update(list, view, static_cast<std::int32_t>(delayLimit));
    accumulators[0].clear();
    accumulators[1].clear();

    std::uint64_t highest = 0;
    for (const Reflection& r : list)
        highest = std::max(highest, std::min<std::uint64_t>(r.accumulator, 1));

    for (const Reflection& r : list) {
        if (!r.active)
            continue;
        work.clear();
        if (stereo) {
            stereoProcessor->setAzimuth(r.azimuth);
            stereoProcessor->setElevation(r.elevation);
            stereoProcessor->process(work);
        } else {
            hrir.getHrir(work, r.azimuth, r.elevation);
        }
        // Only the head response itself is non-zero; the rest of the work buffer is clear.
        const std::uint64_t written = std::min<std::uint64_t>(hrir.getHrirLength(), responseLength);
        for (std::uint64_t c = 0; c < 2; ++c) {
            float* data = work.getChannel(c);
            for (std::uint64_t i = 0; i < written; ++i)
                data[i] *= r.gain;
        }
        ramp->process(work);
        shifter->shift = r.delay < 0 ? 0 : static_cast<std::uint64_t>(r.delay);
        shifter->process(work);
        accumulators[std::min<std::uint64_t>(r.accumulator, 1)].add(work);
    }

    const float lp = view.getReflectionLowPass();
    lowpass[0]->setFrequency(lp);
    lowpass[1]->setFrequency(lp * 0.5f);
    for (std::uint64_t c = 0; c < accumulators[0].getNumChannels(); ++c)
        for (std::uint64_t k = 0; k <= highest; ++k) {
            // The response is built afresh each time, so the filters start from rest.
            lowpass[k]->reset();
            lowpass[k]->process(accumulators[k].getChannelView(c));
        }
    accumulators[0].add(accumulators[1]);

    highpass->setFrequency(view.getReflectionHighPass());
    for (std::uint64_t c = 0; c < accumulators[0].getNumChannels(); ++c) {
        highpass->reset();
        highpass->process(accumulators[0].getChannelView(c));
    }
    response.add(accumulators[0]);
}

} // namespace halvox::velk
