/*
 * Checks the renderer that adds reflections to a two-channel response. For each active reflection
 * it takes a head response, or a panning response for stereo output, scales it, fades its end and
 * adds it at the reflection's delay; the sums then pass through low-pass and high-pass filters.
 * RendererRig supplies the fakes, so most tests can predict single samples from the expected list.
 * The last test compares against PlainRenderer, a slow and direct version of the same steps, over
 * a series of renders that build on each other.
 */
#include "reflections/ReflectionRenderer.h"

#include "binaural/FixedRampProcessor.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "reflections/ReflectionMechanicFactory.h"
#include "reflections/SampleShifter.h"

#include "binaural/BinauralFakes.h"
#include "reflections/ReflectionFakes.h"
#include "reflections/SpatialViewStub.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <random>

using namespace halvox::velk;
using namespace halvox::velk::stub;

namespace {
// The renderer is built from the rig's own view, head responses, component factory and filters.
// `renderer` is declared last, so it is created after them and destroyed before them. Tests change
// `view` or `hrir` and then call render.
struct RendererRig {
    RendererRig(float fs, std::uint64_t n, VirtualAcoustics::Type type, bool realtime, bool stereo,
                const IGenericBiquadFilterFactory* realFilters = nullptr)
        : fs(fs), n(n), type(type), realtime(realtime)
    {
        // Pass-through filters are used unless real ones are given, which keeps the output equal
        // to the plain sum of responses.
        renderer = std::make_unique<ReflectionRenderer>(fs, n, stereo, view, hrir, mechanicFor(fs, type, realtime),
                                                        components, realFilters ? *realFilters : filters,
                                                        FixedRampProcessorFactory());
    }
    MultichannelBuffer render()
    {
        // The buffer is 64 frames longer than the window, so writes past the window become
        // visible.
        MultichannelBuffer response(2, n + 64);
        renderer->process(response);
        return response;
    }
    ReflectionList expected() const
    {
        // The limit leaves room for a whole head response after the latest delay. The list comes
        // from a new mechanic, so it matches a rig that has not carried delays over from other
        // walls.
        return expectedList(fs, type, realtime, view, static_cast<std::int32_t>(n - hrir.length));
    }

    float fs;
    std::uint64_t n;
    VirtualAcoustics::Type type;
    bool realtime;
    SpatialViewStub view;
    FakeHrir hrir;
    StereoOnlyComponentFactory components;
    PassFilterFactory filters;
    std::unique_ptr<ReflectionRenderer> renderer;
};
} // namespace

TEST(ReflectionRenderer, EachReflectionIsAHeadResponseAtItsDelayAndGain)
{
    RendererRig rig(48000.0f, 8916, VirtualAcoustics::Cinema, false, false);
    rig.view.azimuth = -40.0f;
    rig.view.elevation = 15.0f;
    const MultichannelBuffer response = rig.render();
    const ReflectionList expected = rig.expected();
    ASSERT_EQ(expected.size(), 10u);
    // One request per reflection, made in the order of the list.
    ASSERT_EQ(rig.hrir.asked.size(), 10u);

    std::vector<float> left(response.getNumFrames(), 0.0f), right(response.getNumFrames(), 0.0f);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rig.hrir.asked[i], std::make_pair(expected[i].azimuth, expected[i].elevation));
        // The fake response is a single sample of 1 on the left and 0.5 on the right.
        // Contributions are added because two reflections may share a delay.
        left[static_cast<std::size_t>(expected[i].delay)] += expected[i].gain;
        right[static_cast<std::size_t>(expected[i].delay)] += 0.5f * expected[i].gain;
    }
    for (std::size_t t = 0; t < left.size(); ++t) {
        // Comparing the complete buffer also proves that nothing was written between the
        // reflections or behind the window.
        ASSERT_FLOAT_EQ(response.getChannel(0)[t], left[t]) << t;
        ASSERT_FLOAT_EQ(response.getChannel(1)[t], right[t]) << t;
    }
}

TEST(ReflectionRenderer, AddsToWhatTheBufferHolds)
{
    RendererRig rig(44100.0f, 2048, VirtualAcoustics::SmallRoom, false, false);
    MultichannelBuffer response(2, 2048);
    response.getChannel(0)[0] = 1.0f; // the direct sound
    rig.renderer->process(response);
    // The earliest reflection arrives later than sample 0, so the sample there must keep its
    // value.
    EXPECT_EQ(response.getChannel(0)[0], 1.0f);
    const ReflectionList expected = rig.expected();
    EXPECT_FLOAT_EQ(response.getChannel(0)[static_cast<std::size_t>(expected[0].delay)], expected[0].gain);
}

TEST(ReflectionRenderer, LongDelaysAreLimitedSoTheHeadResponseFits)
{
    // A short window for a hall: most delays exceed N - HRIR length.
    RendererRig rig(48000.0f, 1500, VirtualAcoustics::Cinema, false, false);
    // A response of ones over its full length reaches the last possible sample, which a single
    // impulse would not.
    rig.hrir.left.assign(rig.hrir.length, 1.0f);
    const MultichannelBuffer response = rig.render();
    const ReflectionList expected = rig.expected();
    const auto limit = static_cast<std::int32_t>(1500 - rig.hrir.length);
    // A limit this high leaves the delays as they are, which shows which of them were pulled.
    const ReflectionList unlimited = expectedList(48000.0f, VirtualAcoustics::Cinema, false, rig.view, 1 << 30);
    int pulled = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_LE(expected[i].delay, limit);
        if (unlimited[i].delay > limit) {
            ++pulled;
            // The remainder by 100 is kept as a distance below the limit: a delay of 2150 lands 50
            // samples before it. Long delays therefore do not all fall on one sample.
            EXPECT_EQ(expected[i].delay, limit - unlimited[i].delay % 100);
        }
    }
    // Makes sure that the case is a real one: at least seven of the ten delays have to exceed the
    // limit.
    EXPECT_GE(pulled, 7);
    for (std::uint64_t t = 1500; t < response.getNumFrames(); ++t)
        ASSERT_EQ(response.getChannel(0)[t], 0.0f);
}

TEST(ReflectionRenderer, HeadResponsesFadeOutOverTheirLastFifteenSamples)
{
    RendererRig rig(48000.0f, 2229, VirtualAcoustics::SmallRoom, false, false);
    // With a constant response the output shows the shape of the fade directly.
    rig.hrir.left.assign(rig.hrir.length, 1.0f);
    const MultichannelBuffer response = rig.render();
    const ReflectionList expected = rig.expected();
    // The latest reflection's tail is clear of the others.
    const Reflection& last = *std::max_element(expected.begin(), expected.end(),
                                               [](const Reflection& a, const Reflection& b) { return a.delay < b.delay; });
    const float* l = response.getChannel(0);
    const auto d = static_cast<std::size_t>(last.delay);
    const std::size_t h = rig.hrir.length;
    EXPECT_FLOAT_EQ(l[d + h - 16], last.gain);
    // The fade drops by 1/15 per sample. The sample at h - 16 is still full, h - 15 has 14/15, h -
    // 2 has 1/15 and h - 1 is zero.
    EXPECT_FLOAT_EQ(l[d + h - 15], last.gain * (1.0f - 1.0f / 15.0f));
    EXPECT_FLOAT_EQ(l[d + h - 2], last.gain / 15.0f);
    EXPECT_EQ(l[d + h - 1], 0.0f);
    EXPECT_EQ(l[d + h], 0.0f);
}

TEST(ReflectionRenderer, StereoOutputUsesThePanningResponses)
{
    RendererRig rig(48000.0f, 2229, VirtualAcoustics::SmallRoom, false, true);
    // The panning responses are requested with the same length as the head responses, so the delay
    // limit holds for both.
    EXPECT_EQ(rig.components.stereoLength, rig.hrir.length);
    rig.view.azimuth = 50.0f;
    const MultichannelBuffer response = rig.render();
    // With stereo output the head responses must not be consulted at all.
    EXPECT_TRUE(rig.hrir.asked.empty());
    const ReflectionList expected = rig.expected();
    ASSERT_EQ(rig.components.stereoDirections.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rig.components.stereoDirections[i], std::make_pair(expected[i].azimuth, expected[i].elevation));
        const auto d = static_cast<std::size_t>(expected[i].delay);
        EXPECT_FLOAT_EQ(response.getChannel(0)[d], 0.25f * expected[i].gain);
        // The fake panning response puts 0.25 on the left at once and 0.75 on the right one sample
        // later, so swapped channels or a lost offset would show.
        EXPECT_FLOAT_EQ(response.getChannel(1)[d + 1], 0.75f * expected[i].gain);
    }
}

TEST(ReflectionRenderer, InactiveImageSourcesAreLeftOut)
{
    RendererRig rig(48000.0f, 8916, VirtualAcoustics::SmallRoom, true, false);
    rig.view.setWalls(0.0f, 1.8f, 5.0f, 5.0f, 5.0f, 5.0f);
    rig.render();
    // A ceiling at 0 switches off one of the six image sources, and no response is fetched for it.
    EXPECT_EQ(rig.hrir.asked.size(), 5u);
    const ReflectionList expected = rig.expected();
    EXPECT_FALSE(expected[0].active);
    // The first request belongs to the second entry, so the others keep their order.
    EXPECT_EQ(rig.hrir.asked[0], std::make_pair(expected[1].azimuth, expected[1].elevation));
}

TEST(ReflectionRenderer, BranchOneIsLowPassedAtHalfTheFrequency)
{
    RendererRig rig(48000.0f, 8916, VirtualAcoustics::Cinema, false, false);
    // At creation the second branch already runs at half the frequency of the first.
    ASSERT_EQ(rig.filters.createdLowpass, (std::vector<float>{20000.0f, 10000.0f}));
    rig.view.reflectionLowPass = 6000.0f;
    rig.view.reflectionHighPass = 120.0f;
    rig.render();
    EXPECT_EQ(rig.filters.lowpass[0].back(), 6000.0f);
    // The ratio has to hold after a change as well: 6000 / 2 = 3000. The high-pass is set to its
    // own frequency without halving.
    EXPECT_EQ(rig.filters.lowpass[1].back(), 3000.0f);
    EXPECT_EQ(rig.filters.highpass[0].back(), 120.0f);
}

TEST(ReflectionRenderer, RealFiltersShapeTheReflections)
{
    // Declared before the rigs, so the factory outlives the renderers built with it.
    GenericBiquadFilterFactory real;
    RendererRig bright(48000.0f, 2229, VirtualAcoustics::SmallRoom, false, false, &real);
    RendererRig dark(48000.0f, 2229, VirtualAcoustics::SmallRoom, false, false, &real);
    dark.view.reflectionLowPass = 1000.0f;
    // Render twice: the second render must match the first (fresh filter state each time).
    const MultichannelBuffer first = dark.render();
    const MultichannelBuffer a = bright.render(), b = dark.render();
    // Energy of the differences between neighbouring samples, relative to the energy of the
    // signal. A lone impulse scores 2, because it differs from both neighbours, while a smooth
    // signal scores close to 0.
    auto roughness = [](const MultichannelBuffer& r) {
        double e = 0.0, d = 0.0;
        for (std::uint64_t t = 1; t < r.getNumFrames(); ++t) {
            const double x = r.getChannel(0)[t], y = r.getChannel(0)[t - 1];
            e += x * x;
            d += (x - y) * (x - y);
        }
        return d / e;
    };
    for (std::uint64_t t = 0; t < b.getNumFrames(); ++t) {
        ASSERT_TRUE(std::isfinite(a.getChannel(0)[t]) && std::isfinite(b.getChannel(1)[t]));
        // Exact equality is required: filter state left over from the first render would change
        // the second one.
        ASSERT_EQ(first.getChannel(0)[t], b.getChannel(0)[t]);
    }
    // A low-pass at 1000 Hz has to remove at least nine tenths of the roughness.
    EXPECT_LT(roughness(b), 0.1 * roughness(a));
}

namespace {
// The renderer's steps the plain way: a work buffer of the whole response per reflection,
// shifted into place by the sample shifter, and each filter run from rest over the whole
// accumulator it filters. It keeps its own mechanic, which remembers as the renderer's does.
struct PlainRenderer {
    PlainRenderer(float fs, std::uint64_t n, VirtualAcoustics::Type type, bool realtime, const IHrir& hrir)
        : n(n), hrir(hrir), mechanic(mechanicFor(fs, type, realtime)), shifter(2, n), work(2, n),
          accumulators{MultichannelBuffer(2, n), MultichannelBuffer(2, n)}
    {
        // The list is filled once and then kept for the life of the object, so delays from earlier
        // renders stay in it just as the mechanic expects.
        mechanic->getReflections(list);
        GenericBiquadFilterFactory filters;
        filters.createSmoothLowpass(lowpass[0], fs, 20000.0f, 0.707f, 0.0f);
        filters.createSmoothLowpass(lowpass[1], fs, 10000.0f, 0.707f, 0.0f);
        filters.createSmoothHighpass(highpass, fs, 20.0f, 0.707f, 0.0f);
        FixedRampProcessorFactory().create(ramp, hrir.getHrirLength(), 15, 1.0f, 0);
    }

    MultichannelBuffer render(const ISpatialParameterSetView& view, std::uint64_t frames)
    {
        mechanic->update(list, view, static_cast<std::int32_t>(n - hrir.getHrirLength()));
        accumulators[0].clear();
        accumulators[1].clear();
        std::uint64_t highest = 0;
        for (const Reflection& r : list) {
            // Counted before inactive entries are skipped, so a branch is filtered even if all of
            // its reflections are off at the moment.
            highest = std::max<std::uint64_t>(highest, r.accumulator);
            if (!r.active)
                continue;
            work.clear();
            hrir.getHrir(work, r.azimuth, r.elevation);
            for (std::uint64_t c = 0; c < 2; ++c)
                for (float& x : work.getChannelView(c))
                    x *= r.gain;
            // The fade has to come before the shift, since it works on the end of the response as
            // counted from the start of the buffer.
            ramp->process(work);
            // A negative delay is raised to 0 first; converted to unsigned it would become an
            // enormous shift.
            shifter.shift = static_cast<std::uint64_t>(std::max(r.delay, 0));
            shifter.process(work);
            accumulators[r.accumulator].add(work);
        }
        lowpass[0]->setFrequency(view.getReflectionLowPass());
        lowpass[1]->setFrequency(view.getReflectionLowPass() * 0.5f);
        highpass->setFrequency(view.getReflectionHighPass());
        for (std::uint64_t k = 0; k <= highest; ++k)
            for (std::uint64_t c = 0; c < 2; ++c) {
                // One filter serves both channels in turn, so it is reset before each; otherwise
                // the end of the left channel would ring into the right one.
                lowpass[k]->reset();
                lowpass[k]->process(accumulators[k].getChannelView(c));
            }
        // Adding the second accumulator needs no condition, as it was cleared above and is silent
        // when no reflection uses it.
        accumulators[0].add(accumulators[1]);
        for (std::uint64_t c = 0; c < 2; ++c) {
            // The single high-pass runs over the sum of both branches, again from rest for each
            // channel.
            highpass->reset();
            highpass->process(accumulators[0].getChannelView(c));
        }
        MultichannelBuffer response(2, frames);
        response.add(accumulators[0]);
        return response;
    }

    std::uint64_t n;
    // Only a reference, so the head responses have to outlive this object; in the test they belong
    // to the rig, which is declared first.
    const IHrir& hrir;
    std::unique_ptr<IReflectionMechanic> mechanic;
    ReflectionList list;
    std::unique_ptr<IGenericBiquadFilter> lowpass[2], highpass;
    std::unique_ptr<IInPlaceProcessor> ramp;
    SampleShifter shifter;
    MultichannelBuffer work, accumulators[2];
};
} // namespace

TEST(ReflectionRenderer, MatchesThePlainRenderWithRealFilters)
{
    struct Case {
        float fs;
        std::uint64_t n;
        VirtualAcoustics::Type type;
        bool realtime;
        float lowpass, highpass, azimuth, distance;
    };
    // The window lengths follow the sample rate: 8192 x 48000 / 44100 gives 8916, and 2048 x 24000
    // / 44100 gives 1114, which is short for this hall and brings the delay limit into play. The
    // last case also sets a low-pass of 30000 Hz, above half of its sample rate.
    const Case cases[] = {
        {48000.0f, 8916, VirtualAcoustics::MediumRecordingHall, false, 20000.0f, 20.0f, 0.0f, 3.0f},
        {48000.0f, 8916, VirtualAcoustics::Cathedral, false, 4000.0f, 300.0f, -70.0f, 12.0f},
        // Reflections on both filter branches.
        {48000.0f, 8916, VirtualAcoustics::LargeRecordingHall, false, 7000.0f, 60.0f, 40.0f, 4.0f},
        {44100.0f, 8192, VirtualAcoustics::LargeRecordingHall, true, 20000.0f, 20.0f, -150.0f, 2.0f},
        {44100.0f, 2048, VirtualAcoustics::SmallRoom, false, 9000.0f, 80.0f, 135.0f, 1.0f},
        {96000.0f, 17832, VirtualAcoustics::SmallRoom, true, 15000.0f, 40.0f, 20.0f, 2.5f},
        {24000.0f, 1114, VirtualAcoustics::Cinema, false, 30000.0f, 5.0f, 90.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.fs << (c.realtime ? " real-time" : ""));
        GenericBiquadFilterFactory real;
        RendererRig rig(c.fs, c.n, c.type, c.realtime, false, &real);
        // Decaying noise that differs by direction, so every reflection is its own response.
        rig.hrir.shape = [length = rig.hrir.length](MultichannelBuffer& out, int azimuth, int elevation) {
            // The direction alone decides the seed, so both renderers get the same noise for it.
            // Elevation plus 90 stays below 400, so two directions cannot share a seed: azimuth 10
            // and elevation 0 give 370 x 400 + 90 = 148090.
            std::mt19937 rng(static_cast<unsigned>((azimuth + 360) * 400 + elevation + 90));
            std::normal_distribution<float> noise;
            for (std::size_t i = 0; i < length; ++i) {
                // The noise decays quickly; after 100 samples it is at about 5 percent.
                const float envelope = std::exp(-0.03f * static_cast<float>(i));
                out.getChannel(0)[i] = envelope * noise(rng);
                out.getChannel(1)[i] = 0.6f * envelope * noise(rng);
            }
        };
        rig.view.reflectionLowPass = c.lowpass;
        rig.view.reflectionHighPass = c.highpass;
        rig.view.azimuth = c.azimuth;
        rig.view.distance = c.distance;
        // Shares the rig's head responses but has its own mechanic and filters, so both sides have
        // to go through the same sequence of renders.
        PlainRenderer plain(c.fs, c.n, c.type, c.realtime, rig.hrir);
        // Each render changes one thing, or nothing; later ones start from the earlier ones' leftovers.
        const std::function<void(SpatialViewStub&)> changes[] = {
            [](SpatialViewStub&) {},
            [](SpatialViewStub&) {}, // the same render again
            [](SpatialViewStub& v) { v.azimuth += 17.0f; },
            [](SpatialViewStub& v) { v.reflectionLowPass *= 0.75f; },
            [](SpatialViewStub& v) { v.reflectionGain = -4.0f; },
            [](SpatialViewStub& v) { v.frontWall -= 1.5f; },
            [](SpatialViewStub&) {},
        };
        for (std::size_t render = 0; render < std::size(changes); ++render) {
            // The changes pile up in the one view that both renderers read, and the empty ones
            // check that repeating a render gives the same result.
            changes[render](rig.view);
            // What the buffer holds already stays under the reflections.
            MultichannelBuffer got(2, c.n + 64);
            for (std::uint64_t ch = 0; ch < 2; ++ch)
                for (std::uint64_t t = 0; t < got.getNumFrames(); t += 97)
                    got.getChannel(ch)[t] = 0.01f * static_cast<float>(ch + 1);
            rig.renderer->process(got);
            // The plain side renders into silence and gets the same background added afterwards,
            // 0.01 on the left and 0.02 on the right at every 97th frame.
            MultichannelBuffer want = plain.render(rig.view, c.n + 64);
            for (std::uint64_t ch = 0; ch < 2; ++ch)
                for (std::uint64_t t = 0; t < got.getNumFrames(); t += 97)
                    want.getChannel(ch)[t] += 0.01f * static_cast<float>(ch + 1);
            double peak = 0.0, worst = 0.0;
            for (std::uint64_t ch = 0; ch < 2; ++ch)
                for (std::uint64_t t = 0; t < got.getNumFrames(); ++t) {
                    const double w = want.getChannel(ch)[t];
                    peak = std::max(peak, std::fabs(w));
                    // Keeps the largest deviation over both channels, including the 64 frames
                    // behind the window.
                    worst = std::max(worst, std::fabs(got.getChannel(ch)[t] - w));
                }
            ASSERT_GT(peak, 1e-3);
            // The two sides may add and filter in a different order, so rounding differs slightly;
            // the allowance is a millionth of the loudest sample.
            EXPECT_LE(worst, 1e-6 * peak) << "render " << render;
        }
    }
}
