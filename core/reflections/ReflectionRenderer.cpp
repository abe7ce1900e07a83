#include "reflections/ReflectionRenderer.h"

#include "binaural/FixedRampProcessor.h"
#include "binaural/IBinauralComponentFactory.h"
#include "binaural/StereoProcessor.h"
#include "data/IHrir.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "parameters/IParameterSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace halvox::velk {

namespace {
constexpr float q = 0.707f;
constexpr std::uint64_t rampLength = 15;
constexpr int linearRamp = 0;
constexpr unsigned int flushToZero = 0x8000;      // MXCSR FTZ
constexpr unsigned int denormalsAreZero = 0x0040; // MXCSR DAZ

// The filters over one render, into `out` from `begin` to `frames`; the accumulators `in`
// hold something up to `last`.
template <bool unityGain>
void runFilters(BiquadLanes& low, BiquadLanes& high, const float* const* in, float* const* out, std::uint64_t begin,
         std::uint64_t last, std::uint64_t frames, bool zeroInputKeepsZero)
{
    // Branch 1 adds into branch 0 after its low-pass; the sum feeds the high-pass.
    auto emit = [&](std::uint64_t t, __m128 lowpassed) {
        const __m128 sum = _mm_add_ps(lowpassed, _mm_movehl_ps(lowpassed, lowpassed));
        const __m128 h = high.step<unityGain>(sum);
        out[0][t] = _mm_cvtss_f32(h);
        out[1][t] = _mm_cvtss_f32(_mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 1, 1, 1)));
    };
    for (std::uint64_t t = begin; t < last; ++t)
        emit(t, low.step<unityGain>(_mm_setr_ps(in[0][t], in[1][t], in[2][t], in[3][t])));
    // After the last reflection the low-passes ring out and soon rest at exact zero (they
    // decay fast, and flushed subnormals end them), feeding the high-pass zeros from then on.
    const __m128 silence = _mm_setzero_ps();
    std::uint64_t t = last;
    for (; t < frames && !(t % 8 == 0 && low.isAtRest()); ++t)
        emit(t, low.step<unityGain>(silence));
    // Only the high-pass's own tail is left: the same floats without the input's products.
    if (zeroInputKeepsZero)
        for (; t < frames; ++t) {
            const __m128 h = high.stepWithoutInput();
            out[0][t] = _mm_cvtss_f32(h);
            out[1][t] = _mm_cvtss_f32(_mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 1, 1, 1)));
        }
    for (; t < frames; ++t)
        emit(t, low.step<unityGain>(silence));
}
} // namespace

ReflectionRenderer::ReflectionRenderer(float sampleRate, std::uint64_t n, bool stereoOutput,
                                       const ISpatialParameterSetView& v, const IHrir& set,
                                       std::unique_ptr<IReflectionMechanic> m,
                                       const IBinauralComponentFactory& components,
                                       const IGenericBiquadFilterFactory& filters,
                                       const IFixedRampProcessorFactory& ramps)
    : responseLength(n), delayLimit(n - std::min<std::uint64_t>(n, set.getHrirLength())), stereo(stereoOutput),
      hrir(set), view(v), mechanic(std::move(m)),
      // Room for one head response; never shorter than the ramp would be over N frames, so
      // that the ramp shapes the same samples it would shape in a buffer of the whole response.
      work(2, std::max<std::uint64_t>(set.getHrirLength(), std::min<std::uint64_t>(n, rampLength))),
      accumulators{MultichannelBuffer(2, n), MultichannelBuffer(2, n)},
      filteredInputs{MultichannelBuffer(2, n), MultichannelBuffer(2, n)}, filtered(2, n)
{
    mechanic->getReflections(list);
    filters.createSmoothLowpass(lowpass[0], sampleRate, 20000.0f, q, 0.0f);
    filters.createSmoothLowpass(lowpass[1], sampleRate, 10000.0f, q, 0.0f);
    filters.createSmoothHighpass(highpass, sampleRate, 20.0f, q, 0.0f);
    // Each head response fades to zero over the 15 samples that end at its length.
    ramps.create(ramp, hrir.getHrirLength(), rampLength, 1.0f, linearRamp);
    components.createStereoProcessor(stereoProcessor, hrir.getHrirLength(), sampleRate);
}

ReflectionRenderer::~ReflectionRenderer() = default;

void ReflectionRenderer::process(MultichannelBuffer& response)
{
    mechanic->update(list, view, static_cast<std::int32_t>(delayLimit));
    for (MultichannelBuffer& a : accumulators)
        for (std::uint64_t c = 0; c < a.getNumChannels(); ++c)
            std::fill(a.getChannel(c) + usedBegin, a.getChannel(c) + usedEnd, 0.0f);
    std::uint64_t begin = responseLength, end = 0; // what this render adds into

    std::uint64_t highest = 0;
    for (const Reflection& r : list)
        highest = std::max(highest, std::min<std::uint64_t>(r.accumulator, 1));

    const std::uint64_t gained = std::min<std::uint64_t>(hrir.getHrirLength(), responseLength);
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
        for (std::uint64_t c = 0; c < 2; ++c) {
            float* data = work.getChannel(c);
            for (std::uint64_t i = 0; i < gained; ++i)
                data[i] *= r.gain;
        }
        ramp->process(work);
        // Shifted by its delay and cut at N; the samples past the work buffer would be zeros.
        const std::uint64_t delay = r.delay < 0 ? 0 : static_cast<std::uint64_t>(r.delay);
        if (delay >= responseLength)
            continue;
        const std::uint64_t count = std::min(work.getNumFrames(), responseLength - delay);
        MultichannelBuffer& accumulator = accumulators[std::min<std::uint64_t>(r.accumulator, 1)];
        for (std::uint64_t c = 0; c < 2; ++c) {
            const float* from = work.getChannel(c);
            float* to = accumulator.getChannel(c) + delay;
            for (std::uint64_t i = 0; i < count; ++i)
                to[i] += from[i];
        }
        begin = std::min(begin, delay);
        end = std::max(end, delay + count);
    }
    if (begin >= end)
        begin = end = 0;
    usedBegin = begin;
    usedEnd = end;

    const float lp = view.getReflectionLowPass();
    lowpass[0]->setFrequency(lp);
    lowpass[1]->setFrequency(lp * 0.5f);
    highpass->setFrequency(view.getReflectionHighPass());

    FilterSettings settings{};
    settings.lowpassGain[0] = settings.lowpassGain[1] = settings.highpassGain = 1.0f;
    const bool sideBySide =
        lowpass[0]->getSteadyResponse(settings.lowpass[0], settings.lowpassGain[0]) &&
        (highest == 0 || lowpass[1]->getSteadyResponse(settings.lowpass[1], settings.lowpassGain[1])) &&
        highpass->getSteadyResponse(settings.highpass, settings.highpassGain);
    if (!sideBySide) {
        filterEachOnItsOwn(response, highest);
        return;
    }
    if (highest == 0) {
        // Branch 1 is empty: its lanes stay silent.
        settings.lowpass[1] = BiquadCoefficients{0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
        settings.lowpassGain[1] = 1.0f;
    }
    // Silent accumulators stay silent through filters at rest.
    const std::uint64_t frames = std::min(response.getNumFrames(), responseLength);
    const std::uint64_t channels = std::min<std::uint64_t>(response.getNumChannels(), 2);
    if (begin >= end || frames <= begin || channels == 0)
        return;
    if (!filteredAlready(settings, begin, end, frames))
        filterSideBySide(settings, begin, end, frames);
    for (std::uint64_t c = 0; c < channels; ++c) {
        const float* from = filtered.getChannel(c);
        float* to = response.getChannel(c);
        for (std::uint64_t t = begin; t < frames; ++t)
            to[t] += from[t];
    }
}

bool ReflectionRenderer::filteredAlready(const FilterSettings& settings, std::uint64_t begin, std::uint64_t end,
                                         std::uint64_t frames) const
{
    if (!filteredValid || begin != filteredBegin || end != filteredEnd || frames != filteredFrames ||
        std::memcmp(&settings, &filteredSettings, sizeof settings) != 0)
        return false;
    for (std::uint64_t k = 0; k < 2; ++k)
        for (std::uint64_t c = 0; c < 2; ++c)
            if (std::memcmp(accumulators[k].getChannel(c) + begin, filteredInputs[k].getChannel(c) + begin,
                            (end - begin) * sizeof(float)) != 0)
                return false;
    return true;
}

void ReflectionRenderer::filterEachOnItsOwn(MultichannelBuffer& response, std::uint64_t highest)
{
    for (std::uint64_t c = 0; c < accumulators[0].getNumChannels(); ++c)
        for (std::uint64_t k = 0; k <= highest; ++k) {
            // The response is built afresh each time, so the filters start from rest.
            lowpass[k]->reset();
            lowpass[k]->process(accumulators[k].getChannelView(c));
        }
    accumulators[0].add(accumulators[1]);

    for (std::uint64_t c = 0; c < accumulators[0].getNumChannels(); ++c) {
        highpass->reset();
        highpass->process(accumulators[0].getChannelView(c));
    }
    response.add(accumulators[0]);
    // The filters wrote their output into the accumulators.
    usedBegin = 0;
    usedEnd = responseLength;
}

void ReflectionRenderer::filterSideBySide(const FilterSettings& settings, std::uint64_t begin, std::uint64_t end,
                                          std::uint64_t frames)
{
    lowpassLanes.silence();
    highpassLanes.silence();
    for (int c = 0; c < 2; ++c) {
        lowpassLanes.setLane(c, settings.lowpass[0], settings.lowpassGain[0]);
        lowpassLanes.setLane(2 + c, settings.lowpass[1], settings.lowpassGain[1]);
        highpassLanes.setLane(c, settings.highpass, settings.highpassGain);
    }
    // A zero input gives the high-pass a zero only while its gain and feed-forward
    // coefficients are finite.
    const BiquadCoefficients& ch = settings.highpass;
    const bool zeroInputKeepsZero = std::isfinite(settings.highpassGain) && std::isfinite(ch.b0) &&
                                    std::isfinite(ch.b1) && std::isfinite(ch.b2);

    const std::uint64_t last = std::min(end, frames);
    float* out[2] = {filtered.getChannel(0), filtered.getChannel(1)};
    const float* in[4] = {accumulators[0].getChannel(0), accumulators[0].getChannel(1),
                          accumulators[1].getChannel(0), accumulators[1].getChannel(1)};

    // The filters' tails decay through the subnormal range, where every operation costs many
    // times its usual time; flushed to zero they differ from exact by less than 1e-37. The
    // host's setting is restored afterwards.
    const unsigned int hostControl = _mm_getcsr();
    _mm_setcsr(hostControl | flushToZero | denormalsAreZero);

    // Local copies keep the recursions' state in registers: the stores of the output could
    // otherwise alias it and force it through memory every sample.
    BiquadLanes low = lowpassLanes, high = highpassLanes;
    low.reset();
    high.reset();
    if (settings.lowpassGain[0] == 1.0f && settings.lowpassGain[1] == 1.0f && settings.highpassGain == 1.0f)
        runFilters<true>(low, high, in, out, begin, last, frames, zeroInputKeepsZero);
    else
        runFilters<false>(low, high, in, out, begin, last, frames, zeroInputKeepsZero);
    _mm_setcsr(hostControl);

    filteredValid = true;
    filteredSettings = settings;
    filteredBegin = begin;
    filteredEnd = end;
    filteredFrames = frames;
    for (std::uint64_t k = 0; k < 2; ++k)
        for (std::uint64_t c = 0; c < 2; ++c)
            std::memcpy(filteredInputs[k].getChannel(c) + begin, accumulators[k].getChannel(c) + begin,
                        (end - begin) * sizeof(float));
}

} // namespace halvox::velk
