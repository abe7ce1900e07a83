/*
 * Stands in for the HRIR set, the stereo processor and the component factory, so that tests get
 * responses simple enough to predict by hand and can check what was asked for. The HRIR set keeps
 * its own list of requested directions, while stereo processors write into a list owned by the
 * factory that made them. The fields filled from const methods have to be mutable. Factory methods
 * other than the stereo one throw, so an unplanned call fails the test.
 */
#pragma once

#include "binaural/IBinauralComponentFactory.h"
#include "binaural/StereoProcessor.h"
#include "data/IHrir.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace halvox::velk::stub {

// An HRIR set whose every response is the same pair (left then right), optionally shaped by
// direction, and that remembers the directions it was asked for.
struct FakeHrir : IHrir {
    // The length must be at least 1, because both taps go to sample 0. Their unequal levels let a
    // test notice swapped ears.
    explicit FakeHrir(std::size_t length = 139, int upsampling = 1) : length(length), upsampling(upsampling)
    {
        left.assign(length, 0.0f);
        right.assign(length, 0.0f);
        left[0] = 1.0f;
        right[0] = 0.5f;
    }
    void load(int, const std::string&) override {}
    int getUpsamplingFactor() const override { return upsampling; }
    std::size_t getHrirLength() const override { return length; }
    void getHrir(MultichannelBuffer& out, int azimuth, int elevation) const override
    {
        // Noted before the size check, so a request that ends in the exception is still on the
        // list.
        asked.emplace_back(azimuth, elevation);
        if (out.getNumChannels() < 2 || out.getNumFrames() < length)
            throw std::logic_error("HRIR buffer too small");
        // A shape replaces the stored pair entirely; samples it does not write keep what the
        // caller had in the buffer.
        if (shape) {
            shape(out, azimuth, elevation);
            return;
        }
        std::copy(left.begin(), left.end(), out.getChannel(0));
        std::copy(right.begin(), right.end(), out.getChannel(1));
    }

    std::size_t length;
    int upsampling;
    std::vector<float> left, right;
    std::function<void(MultichannelBuffer&, int, int)> shape;
    mutable std::vector<std::pair<int, int>> asked;
};

// A panning response with one tap per channel; remembers the directions it was set to.
struct FakeStereoProcessor : IStereoProcessor {
    explicit FakeStereoProcessor(std::vector<std::pair<int, int>>* log) : log(log) {}
    void setAzimuth(int a) override { azimuth = a; }
    void setElevation(int e) override { elevation = e; }
    void process(MultichannelBuffer& buffer) override
    {
        // The direction is logged when a response is produced, not when it is set. The taps sit at
        // samples 0 and 1, so the buffer needs two channels and two frames.
        log->emplace_back(azimuth, elevation);
        buffer.getChannel(0)[0] = 0.25f;
        buffer.getChannel(1)[1] = 0.75f;
    }
    std::vector<std::pair<int, int>>* log;
    int azimuth = 0, elevation = 0;
};

// Only the stereo processor is made here; the other parts are built directly by the tests.
struct StereoOnlyComponentFactory : IBinauralComponentFactory {
    void createUpdateChecker(std::unique_ptr<IUpdateChecker>&, const ISpatialParameterSetView&, bool, bool,
                             const IExtraParameterSet*) const override
    {
        throw std::logic_error("not used");
    }
    void createRealtimeReflectionMechanic(std::unique_ptr<IReflectionMechanic>&, float,
                                          VirtualAcoustics::Type) const override
    {
        throw std::logic_error("not used");
    }
    void createReflectionMechanic(std::unique_ptr<IReflectionMechanic>&, float, VirtualAcoustics::Type) const override
    {
        throw std::logic_error("not used");
    }
    void createCrossFader(std::unique_ptr<ICrossFader>&, std::uint64_t, std::uint64_t) const override
    {
        throw std::logic_error("not used");
    }
    void createOcclusionProcessor(std::unique_ptr<IInPlaceProcessor>&, float, float&) const override
    {
        throw std::logic_error("not used");
    }
    void createClarityProcessor(std::unique_ptr<IInPlaceProcessor>&, std::uint64_t, float, float&) const override
    {
        throw std::logic_error("not used");
    }
    void createStereoProcessor(std::unique_ptr<IStereoProcessor>& out, std::uint64_t length, float) const override
    {
        stereoLength = length;
        // The processor keeps a pointer to this factory's list, so the factory must outlive it and
        // stay at the same address. Processors made by one factory share that list, in call order.
        out = std::make_unique<FakeStereoProcessor>(&stereoDirections);
    }
    void createDirectFilterRenderer(std::unique_ptr<IInPlaceProcessor>&, float, bool, const ISpatialParameterSetView&,
                                    const boost::any&, const IHrir&) const override
    {
        throw std::logic_error("not used");
    }
    void createReflectionRenderer(std::unique_ptr<IInPlaceProcessor>&, float, std::uint64_t, bool,
                                  const ISpatialParameterSetView&, const IHrir&,
                                  std::unique_ptr<IReflectionMechanic>) const override
    {
        throw std::logic_error("not used");
    }

    mutable std::uint64_t stereoLength = 0;
    mutable std::vector<std::pair<int, int>> stereoDirections;
};

} // namespace halvox::velk::stub
