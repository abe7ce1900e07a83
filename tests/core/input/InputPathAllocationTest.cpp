/*
 * Runs an input chain, a single high shelf and a stereo panner for twenty blocks while their
 * parameters change, and expects the allocation counter to stay at zero. Everything is built
 * before the counter exists, so only parameter updates and block processing are counted.
 */
#include "binaural/StereoProcessor.h"
#include "filters/GenericBiquadCrossfader.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "input/InputProcessor.h"
#include "input/InputProcessorComponentFactory.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace halvox::velk {
namespace {

struct View : IInputParameterSetView {
    float distance = 3, occlusion = 0.4f;
    bool bass = true;
    float getDistance() const override { return distance; }
    float getDistanceScale() const override { return 1; }
    float getOcclusion() const override { return occlusion; }
    bool isBassBoostEnabled() const override { return bass; }
};

TEST(AudioThreadPaths, FiltersInputChainAndStereoPanningAllocateNothing)
{
    View view;
    InputProcessorComponentFactory components;
    InputProcessor chain(256, 48000, 2, &view, true, components);
    GenericBiquadFilterFactory filters;
    std::unique_ptr<IGenericBiquadFilter> shelf;
    filters.createSlopedHighShelf(shelf, 48000, 5000, 0.707f, 6);
    StereoProcessor stereo(139, 48000);
    MultichannelBuffer buffer(2, 256), pair(2, 278);
    buffer.getChannel(0)[0] = 1.0f;

    // Must come after all construction, since building the chain, filter and buffers may allocate.
    halvox::test::AllocationCounter counter;
    for (int block = 0; block < 20; ++block) {
        // Distance climbs from 1 to 20, occlusion moves between 0 and 0.6 and the switch flips, so
        // the run covers retuning as well as the blocks where occlusion is idle.
        view.distance = 1.0f + static_cast<float>(block);
        view.occlusion = block % 3 == 0 ? 0.0f : 0.1f * static_cast<float>(block % 7);
        view.bass = block % 5 < 2;
        chain.process(buffer);
        shelf->setGain(static_cast<float>(block));
        shelf->setInputGain(0.5f);
        shelf->process(buffer.getChannelView(1));
        stereo.setAzimuth(block * 17 - 180);
        stereo.process(pair);
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
} // namespace halvox::velk
