/*
 * Builds a BinauralProcessor from real components, a fake HRIR set and exact time-domain
 * convolutions, then pushes mono blocks through it and hands back both ears. BinauralRig wires
 * everything up in its constructor; its block() and impulse() methods then drive the processor.
 * The two factories are copied into the rig before the originals move into the builder, and each
 * copy shares its logs with the original through shared pointers, so a test can still read what
 * was created and how often it ran. Plain flags are copied by value and must be set before
 * construction through BinauralSetup.
 */
#pragma once

#include "binaural/BinauralProcessor.h"
#include "binaural/BinauralProcessorBuilder.h"
#include "binaural/FixedRampProcessor.h"
#include "binaural/UpdateChecker.h"
#include "convolution/IConvolution.h"
#include "data/IHrir.h"
#include "formats/OutputFormat.h"
#include "parameters/ParameterSet.h"
#include "reflections/ReflectionMechanicFactory.h"
#include "reflections/ReflectionRenderer.h"

#include "binaural/BinauralFakes.h"
#include "reflections/ReflectionFakes.h"
#include "reflections/SpatialViewStub.h"

#include <cmath>
#include <memory>
#include <vector>

namespace halvox::velk::stub {

// Direct convolution in the time domain with the first P x B samples of the response; slow
// and exact, the yardstick for what the binaural processor asks of its convolutions.
struct ReferenceConvolution : IConvolution {
    // B and taps are declared before h and window, so they are ready when the vectors are sized.
    // With 64-sample blocks and 3 partitions there are 192 taps and a window of 256; 0 partitions
    // counts as 1.
    ReferenceConvolution(double sampleRate, std::uint64_t blockSize, std::uint64_t partitions)
        : B(blockSize), taps(std::max<std::uint64_t>(partitions, 1) * blockSize), h(taps, 0.0f),
          window(taps + blockSize, 0.0f), gain(static_cast<std::int64_t>(sampleRate) % 48000 == 0 ? 0.91875f : 1.0f)
    {
    }
    // Works in place because the overload below copies the input into the window before it writes
    // any output.
    void process(ChannelView channel) override { process(channel, channel); }
    void process(ChannelView in, ChannelView out) override
    {
        ++processed;
        // window: the last `taps` inputs, then this block.
        std::copy(window.begin() + static_cast<std::ptrdiff_t>(B), window.end(), window.begin());
        // A short or empty input counts as a block padded with zeros, and samples beyond B are
        // ignored.
        const std::uint64_t fresh = in.empty() ? 0 : std::min(B, in.frames);
        std::copy(in.data, in.data + fresh, window.begin() + static_cast<std::ptrdiff_t>(taps));
        // The shift leaves the old block in the last B slots, so whatever the new input does not
        // cover has to be cleared or it would sound again.
        std::fill(window.begin() + static_cast<std::ptrdiff_t>(taps + fresh), window.end(), 0.0f);
        const std::uint64_t n = std::min(B, out.empty() ? 0 : out.frames);
        for (std::uint64_t j = 0; j < n; ++j) {
            // Points at the input sample that lines up with output j. The oldest read is
            // window[taps + j - (taps - 1)] = window[j + 1], so the loop stays inside the window
            // even at j = 0.
            const float* newest = window.data() + taps + j;
            // Summed in double so that rounding over many taps stays well below float precision.
            double acc = 0.0;
            for (std::uint64_t k = 0; k < taps; ++k)
                acc += static_cast<double>(h[k]) * newest[-static_cast<std::ptrdiff_t>(k)];
            out[j] = static_cast<float>(acc);
        }
    }
    // Cuts the response at `taps` and pads a shorter one with zeros: 128 taps keep the first 128
    // of 139 samples. The input window is kept, so the next block applies the new response to past
    // input too.
    void setImpulseResponse(ChannelView response) override
    {
        ++responsesSet;
        for (std::uint64_t k = 0; k < taps; ++k)
            h[k] = k < response.frames ? response[k] : 0.0f;
    }
    // Only reported to the caller; process() does not apply it to the output.
    float getGain() const override { return gain; }

    std::uint64_t B, taps;
    std::vector<float> h;
    std::vector<float> window;
    float gain;
    int processed = 0, responsesSet = 0;
};

// create() is const, so it logs through shared pointers. The three lists grow together: entry i of
// each describes the same convolution.
struct ReferenceConvolutionFactory : IConvolutionFactory {
    void create(std::unique_ptr<IConvolution>& out, double fs, std::uint64_t b, std::uint64_t p,
                int divisor) const override
    {
        auto c = std::make_unique<ReferenceConvolution>(fs, b, p);
        // The raw pointer is taken before ownership moves to `out`, and is valid only while the
        // new owner keeps the convolution alive.
        made->push_back(c.get());
        // Logs the count as requested, before the constructor raises 0 to 1.
        partitions->push_back(p);
        divisors->push_back(divisor);
        out = std::move(c);
    }
    std::shared_ptr<std::vector<ReferenceConvolution*>> made = std::make_shared<std::vector<ReferenceConvolution*>>();
    std::shared_ptr<std::vector<std::uint64_t>> partitions = std::make_shared<std::vector<std::uint64_t>>();
    std::shared_ptr<std::vector<int>> divisors = std::make_shared<std::vector<int>>();
};

// Stands in for the direct-path renderer: the HRIR pair of the (negated, truncated) source
// direction, scaled by the direct gain. Counts its renders.
struct SpyDirectRenderer : IInPlaceProcessor {
    // Keeps references to the view and the HRIR set, so both must outlive the renderer; later
    // changes to the view show up in the next render.
    SpyDirectRenderer(const ISpatialParameterSetView& view, const IHrir& hrir, std::shared_ptr<int> renders)
        : view(view), hrir(hrir), renders(std::move(renders))
    {
    }
    void process(MultichannelBuffer& buffer) override
    {
        ++*renders;
        // The cast drops the fraction towards zero before the sign flips: azimuth 30.9 looks up
        // -30, and -2.7 looks up 2.
        hrir.getHrir(buffer, -static_cast<int>(view.getAzimuth()), static_cast<int>(view.getElevation()));
        const std::uint64_t h = hrir.getHrirLength();
        // Needs a buffer of at least 2h frames. The second half becomes the first at one eighth of
        // its level, which makes a tail that is easy to recognise.
        if (clarityTail) {
            // The Clarity stage hands back a pair of two HRIR lengths: write all of it.
            for (std::uint64_t c = 0; c < 2; ++c)
                for (std::uint64_t i = 0; i < h; ++i)
                    buffer.getChannel(c)[h + i] = 0.125f * buffer.getChannel(c)[i];
        }
        // Decibels to a linear factor: 0 dB gives 1, -6 dB about 0.501. It comes after the tail is
        // written, so the tail is scaled as well.
        const float g = std::pow(10.0f, view.getDirectGain() / 20.0f);
        for (std::uint64_t c = 0; c < 2; ++c)
            for (std::uint64_t i = 0; i < buffer.getNumFrames(); ++i)
                buffer.getChannel(c)[i] *= g;
    }
    const ISpatialParameterSetView& view;
    const IHrir& hrir;
    std::shared_ptr<int> renders;
    bool clarityTail = false;
};

// Real parts throughout, except the direct renderer (a spy) and, when asked, pass-through
// filters in the reflection renderer so that gains can be read off exactly.
struct TestComponentFactory : IBinauralComponentFactory {
    void createUpdateChecker(std::unique_ptr<IUpdateChecker>& out, const ISpatialParameterSetView& view,
                             bool direct, bool walls, const IExtraParameterSet* clarity) const override
    {
        out = std::make_unique<UpdateChecker>(view, direct, walls, clarity);
    }
    void createRealtimeReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out, float fs,
                                          VirtualAcoustics::Type type) const override
    {
        ReflectionMechanicFactory().createRealtimeReflectionMechanic(out, fs, type);
    }
    void createReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out, float fs,
                                  VirtualAcoustics::Type type) const override
    {
        ReflectionMechanicFactory().createReflectionMechanic(out, fs, type);
    }
    void createCrossFader(std::unique_ptr<ICrossFader>& out, std::uint64_t channels, std::uint64_t n) const override
    {
        *crossFadeLength = n;
        out = std::make_unique<CrossFader>(channels, n);
    }
    // This creator and the next leave the caller's pointer as it was; the spy renderer uses
    // neither stage.
    void createOcclusionProcessor(std::unique_ptr<IInPlaceProcessor>&, float, float&) const override {}
    void createClarityProcessor(std::unique_ptr<IInPlaceProcessor>&, std::uint64_t, float, float&) const override {}
    void createStereoProcessor(std::unique_ptr<IStereoProcessor>& out, std::uint64_t, float) const override
    {
        // The fake gets a bare pointer to the list, so some copy of this factory has to stay alive
        // as long as the fake does.
        out = std::make_unique<FakeStereoProcessor>(stereoDirections.get());
    }
    void createDirectFilterRenderer(std::unique_ptr<IInPlaceProcessor>& out, float, bool,
                                    const ISpatialParameterSetView& view, const boost::any&,
                                    const IHrir& hrir) const override
    {
        auto spy = std::make_unique<SpyDirectRenderer>(view, hrir, directRenders);
        // Read at creation time, so changing the flag on a copy of the factory has no effect on
        // renderers made by another.
        spy->clarityTail = clarityTail;
        out = std::move(spy);
    }
    void createReflectionRenderer(std::unique_ptr<IInPlaceProcessor>& out, float fs, std::uint64_t n, bool stereo,
                                  const ISpatialParameterSetView& view, const IHrir& hrir,
                                  std::unique_ptr<IReflectionMechanic> mechanic) const override
    {
        *reflectionLength = n;
        const GenericBiquadFilterFactory real;
        // The cast gives both branches the common interface type, so the reference binds to the
        // chosen factory itself. `real` ends with this call and can serve only the construction.
        const IGenericBiquadFilterFactory& filters =
            passFilters ? static_cast<const IGenericBiquadFilterFactory&>(*pass) : real;
        out = std::make_unique<ReflectionRenderer>(fs, n, stereo, view, hrir, std::move(mechanic), *this, filters,
                                                   FixedRampProcessorFactory());
    }

    bool passFilters = true;
    bool clarityTail = false;
    std::shared_ptr<PassFilterFactory> pass = std::make_shared<PassFilterFactory>(); // the filters log into it
    std::shared_ptr<int> directRenders = std::make_shared<int>(0);
    std::shared_ptr<std::uint64_t> crossFadeLength = std::make_shared<std::uint64_t>(0);
    std::shared_ptr<std::uint64_t> reflectionLength = std::make_shared<std::uint64_t>(0);
    std::shared_ptr<std::vector<std::pair<int, int>>> stereoDirections =
        std::make_shared<std::vector<std::pair<int, int>>>();
};

// passFilters and clarityTail go to the test components; the other fields feed the parameter
// snapshot, the builder and the processor.
struct BinauralSetup {
    double fs = 48000.0;
    std::uint64_t blockSize = 64;
    VirtualAcoustics::Type room = VirtualAcoustics::SmallRoom;
    bool reflections = true;
    bool realtime = false;
    bool performance = false;
    IOutputFormat::Format format = IOutputFormat::Binaural;
    bool passFilters = true;
    bool clarityTail = false;
};

// A binaural processor built the way the processor factory builds it, on test parts.
struct BinauralRig {
    explicit BinauralRig(const BinauralSetup& s, std::size_t hrirLength = 139, int upsampling = 1,
                         std::unique_ptr<IConvolutionFactory> convolutions = nullptr)
        : setup(s), hrir(hrirLength, upsampling), clarityHolder(ExtraParameterSet(ClarityValue(0.0f)))
    {
        auto components = std::make_unique<TestComponentFactory>();
        components->passFilters = s.passFilters;
        components->clarityTail = s.clarityTail;
        // Copied after the flags are set and before the original moves away, so this copy matches
        // it and shares its counters.
        parts = *components;
        // With a caller's own factory, referenceConvolutions stays a separate default one whose
        // logs remain empty.
        if (!convolutions) {
            auto reference = std::make_unique<ReferenceConvolutionFactory>();
            referenceConvolutions = *reference;
            convolutions = std::move(reference);
        }
        auto snapshot = std::make_unique<ParameterSet::ReloadParameterSet>(
            false, s.reflections, s.realtime, s.performance, s.room, std::make_unique<OutputFormat>(s.format), 1,
            hpc::CompensationFilters::Minimum);
        BinauralProcessorBuilder builder(static_cast<float>(s.fs), s.blockSize, view, clarityHolder, hrir,
                                         std::move(snapshot), std::move(components), std::move(convolutions));
        // The builder is local to the constructor, so its lengths are saved here for the tests.
        responseLength = builder.getResponseLength();
        bufferLength = builder.getResponseBufferLength();
        processor = std::make_unique<BinauralProcessor>(s.blockSize, s.performance, view, builder,
                                                        FixedRampProcessorFactory());
    }

    // One block of `input` (B samples) through the processor; returns both ears.
    std::vector<std::vector<float>> block(const std::vector<float>& input)
    {
        // `input` must not exceed setup.blockSize samples, because the copy below runs for the
        // length of `input`, not of the buffer.
        MultichannelBuffer in(1, setup.blockSize), out(2, setup.blockSize);
        std::copy(input.begin(), input.end(), in.getChannel(0));
        processor->process(in, out);
        return {std::vector<float>(out.getChannel(0), out.getChannel(0) + setup.blockSize),
                std::vector<float>(out.getChannel(1), out.getChannel(1) + setup.blockSize)};
    }

    // `blocks` blocks of silence with an impulse at `at`; both ears concatenated.
    std::vector<std::vector<float>> impulse(std::uint64_t at, std::uint64_t blocks)
    {
        // An impulse at 70 with 64-sample blocks lands in block 1 at index 6; a position past the
        // last block gives plain silence. The processor is not reset first, so tails from earlier
        // blocks can still be heard in the result.
        std::vector<std::vector<float>> ears(2);
        for (std::uint64_t b = 0; b < blocks; ++b) {
            std::vector<float> in(setup.blockSize, 0.0f);
            if (at / setup.blockSize == b)
                in[at % setup.blockSize] = 1.0f;
            const auto out = block(in);
            for (int e = 0; e < 2; ++e)
                ears[e].insert(ears[e].end(), out[e].begin(), out[e].end());
        }
        return ears;
    }

    BinauralSetup setup;
    SpatialViewStub view;
    FakeHrir hrir;
    boost::any clarityHolder;
    TestComponentFactory parts;
    ReferenceConvolutionFactory referenceConvolutions;
    std::uint64_t responseLength = 0, bufferLength = 0;
    // Declared last and so destroyed first, while the view, HRIR set and holder passed to its
    // builder still exist.
    std::unique_ptr<BinauralProcessor> processor;
};

} // namespace halvox::velk::stub
