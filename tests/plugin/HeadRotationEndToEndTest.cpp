/*
 * Checks the effect of head rotation on rendered audio, with the matrix coming from a second
 * process as it would from a real tracker. Each render builds a fresh processor, plays the same
 * second of noise and returns the samples, so renders made before, during and after publishing can
 * be compared. The binaural and stereo formats must move the source to the side, while the
 * Ambisonic one must stay identical to the last bit.
 */
#include "support/ProcessorRig.h"
#include "support/ShippedProcessor.h"

#include "buffers/SphericalPosition.h"
#include "formats/OutputFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#ifndef HALVOX_HEAD_PUBLISHER
#error "HALVOX_HEAD_PUBLISHER names the publisher program"
#endif

namespace {

using namespace halvox;

// A head tracker in its own process, publishing one yaw; the segment name is fixed, so a
// stale one goes first.
class Publisher {
public:
    // Constructors cannot return failure, so started stays false if the program does not start or
    // its first output is not "ready". Every user has to assert it before rendering.
    explicit Publisher(float yawDegrees)
    {
        test::removeHeadRotationSegment();
        if (!process.start(juce::StringArray{HALVOX_HEAD_PUBLISHER, juce::String(yawDegrees), "60"}))
            return;
        char line[16] = {};
        // Reads "ready" and one more character, which makes the constructor wait for the child's
        // report. The buffer is zeroed and longer than the six bytes read, so the text is always
        // terminated.
        started = process.readProcessOutput(line, 6) == 6 && juce::String(line).startsWith("ready");
    }
    ~Publisher()
    {
        // Kill first, then remove: the killed child gets no chance to clean up its segment itself.
        process.kill();
        test::removeHeadRotationSegment();
    }
    bool started = false;

private:
    juce::ChildProcess process;
};

class HeadRotationEndToEnd : public testing::Test {
protected:
    void SetUp() override { test::removeHeadRotationSegment(); }
    void TearDown() override { test::removeHeadRotationSegment(); }

    // Renders one second of noise from the default frontal source, direct sound only.
    static std::vector<std::vector<float>> render(velk::IOutputFormat::Format format, int outputs)
    {
        // A new processor for each call, so whether a publisher is there is found out afresh every
        // time.
        test::ShippedProcessor p(test::generatedDataFolder());
        p.setPlayConfigDetails(1, outputs, 48000, 480);
        auto& set = p.getParameterSet();
        set.setOutputFormat(velk::OutputFormat(format), false);
        set.setReflectionsEnabled(false, false);
        set.setReverbEnabled(false, false);
        p.prepareToPlay(48000, 480);
        EXPECT_TRUE(p.getEngineReady().get());
        std::vector<std::vector<float>> out{std::size_t(outputs)};
        // The fixed seed gives every render the same noise, without which the exact comparisons
        // between renders would mean nothing.
        juce::Random noise(7);
        juce::MidiBuffer midi;
        for (int b = 0; b < 100; ++b) {
            juce::AudioBuffer<float> buffer(outputs, 480);
            buffer.clear();
            for (int s = 0; s < 480; ++s)
                buffer.setSample(0, s, 0.2f * (noise.nextFloat() - 0.5f));
            p.processBlock(buffer, midi);
            for (int c = 0; c < outputs; ++c)
                out[std::size_t(c)].insert(out[std::size_t(c)].end(), buffer.getReadPointer(c),
                                           buffer.getReadPointer(c) + 480);
        }
        p.releaseResources();
        return out;
    }

    // Right over left energy in dB, after the engine's fade-in.
    static double levelDifference(const std::vector<std::vector<float>>& out)
    {
        double left = 0, right = 0;
        // 9600 samples are 200 ms at 48 kHz, twice the fade-in.
        for (std::size_t i = 9600; i < out[0].size(); ++i) {
            left += double(out[0][i]) * out[0][i];
            right += double(out[1][i]) * out[1][i];
        }
        return 10.0 * std::log10(right / left);
    }

};

TEST_F(HeadRotationEndToEnd, APublishedYawTurnsAFrontalSourceToTheSideInBinauralAndStereo)
{
    // Where the publisher's matrix puts a source straight ahead.
    auto ahead = velk::SphericalPosition::fromPolar(0.0f, 0.0f, 3.0f);
    velk::RotationMatrix m;
    const float a = 90.0f * 3.14159265f / 180.0f;
    // The same layout as the matrix the publisher is expected to send for 90 degrees: cosine on
    // the diagonal, minus sine at [0][2], sine at [2][0].
    m.m = {{{std::cos(a), 0, -std::sin(a), 0}, {0, 1, 0, 0}, {std::sin(a), 0, std::cos(a), 0}, {0, 0, 0, 1}}};
    ahead.rotate(m);
    ASSERT_GT(std::fabs(ahead.getAzimuth()), 80.0f);
    // The side is derived from the library's own rotation, not assumed, so the test keeps working
    // if the sign convention of the azimuth changes with it.
    const double side = ahead.getAzimuth() > 0 ? 1.0 : -1.0; // right: the right channel is louder

    for (auto format : {velk::IOutputFormat::Binaural, velk::IOutputFormat::Stereo}) {
        SCOPED_TRACE(int(format));
        const double without = levelDifference(render(format, 2));
        EXPECT_LT(std::fabs(without), 1.0); // in front: both ears alike
        {
            Publisher publisher(90.0f);
            ASSERT_TRUE(publisher.started);
            const double with = levelDifference(render(format, 2)); // built after the publisher
            // 6 dB is about four times the energy in the louder channel, well clear of the 1 dB
            // allowed for a source in front.
            EXPECT_GT(side * with, 6.0);
        }
        // A processor built after the publisher went reads nothing.
        EXPECT_NEAR(levelDifference(render(format, 2)), without, 1e-9);
    }
}

TEST_F(HeadRotationEndToEnd, AmbisonicDirectSoundIgnoresTheHeadRotation)
{
    // Rendered before the publisher starts, as the reference without rotation.
    const auto without = render(velk::IOutputFormat::Ambix1, 4);
    Publisher publisher(90.0f);
    ASSERT_TRUE(publisher.started);
    const auto with = render(velk::IOutputFormat::Ambix1, 4);
    double energy = 0.0;
    for (int c = 0; c < 4; ++c)
        for (std::size_t i = 0; i < with[0].size(); ++i) {
            ASSERT_EQ(with[std::size_t(c)][i], without[std::size_t(c)][i]) << c << " " << i;
            energy += double(with[std::size_t(c)][i]) * with[std::size_t(c)][i];
        }
    // Two silent renders would be equal as well; this makes sure that there was a signal to
    // compare.
    EXPECT_GT(energy, 1e-3);
}

} // namespace
