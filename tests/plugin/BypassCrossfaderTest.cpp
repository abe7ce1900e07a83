#include "plugin/BypassCrossfader.h"
#include "plugin/HalvoxAudioProcessor.h"
#include "plugin/HostType.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using halvox::BypassCrossfader;

// Plays the engine: delays every channel by B samples and scales it.
struct DelayRenderer : halvox::IBlockRenderer {
    // Each line starts with b zeros, so the first b output samples are silent and input sample n
    // comes out at n + b.
    DelayRenderer(int channels, int b, float gain) : gain(gain), lines(std::size_t(channels), std::deque<float>(std::size_t(b), 0.0f)) {}
    void renderBlock(juce::AudioBuffer<float>& buffer) override
    {
        ++calls;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int s = 0; s < buffer.getNumSamples(); ++s) {
                auto& line = lines[std::size_t(c)];
                // Pushing before reading the front keeps the line at b samples between calls, and
                // gives a delay of exactly b whatever the block size.
                line.push_back(buffer.getSample(c, s));
                buffer.setSample(c, s, gain * line.front());
                line.pop_front();
            }
    }
    float gain;
    std::vector<std::deque<float>> lines;
    int calls = 0;
};

// A signal that tells every sample apart.
float signal(int channel, long t) { return float((t % 997) + 1) * (channel == 0 ? 1e-3f : -1e-3f); }

// Feeds blocks of the given sizes and returns channel c of the output, one sample per input sample.
std::vector<std::vector<float>> run(BypassCrossfader& fader, halvox::IBlockRenderer& renderer, int channels,
                                    const std::vector<int>& blocks, const std::vector<bool>& bypassPerBlock, long& t)
{
    // A size does not convert implicitly to a vector of floats, so the braces pick the count
    // constructor: one empty vector per channel.
    std::vector<std::vector<float>> out{std::size_t(channels)};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        juce::AudioBuffer<float> buffer(channels, blocks[i]);
        for (int c = 0; c < channels; ++c)
            for (int s = 0; s < blocks[i]; ++s)
                buffer.setSample(c, s, signal(c, t + s));
        // The buffer goes in as the dry input and comes back as the mix, in place.
        fader.process(buffer, bypassPerBlock[i], renderer);
        for (int c = 0; c < channels; ++c)
            for (int s = 0; s < blocks[i]; ++s)
                out[std::size_t(c)].push_back(buffer.getSample(c, s));
        // The caller's t moves on, so a later run continues the signal instead of repeating it.
        t += blocks[i];
    }
    return out;
}

// Compares exactly, with no tolerance: at position 1 the fader must not add any dry signal or
// rounding. The 4800 samples start with the engine's 512 zeros, then follow the input at half
// gain.
TEST(BypassCrossfader, FullyWetPassesTheRenderedSignalUntouched)
{
    BypassCrossfader fader;
    fader.prepare(48000, 480, 2, 2, 512, {});
    DelayRenderer engine(2, 512, 0.5f);
    long t = 0;
    const auto out = run(fader, engine, 2, std::vector<int>(10, 480), std::vector<bool>(10, false), t);
    for (int c = 0; c < 2; ++c)
        for (long i = 0; i < 4800; ++i)
            ASSERT_EQ(out[std::size_t(c)][std::size_t(i)], i < 512 ? 0.0f : 0.5f * signal(c, i - 512)) << c << " " << i;
    EXPECT_EQ(fader.getPosition(), 1.0f);
}

// With an engine that lags exactly B, dry and wet are the same signal at different gains:
// a misaligned dry line would show as a deviation during the ramp.
TEST(BypassCrossfader, RampsToTheDryInputDelayedByBOverFiftyMilliseconds)
{
    BypassCrossfader fader;
    const int b = 512;
    fader.prepare(48000, 480, 2, 2, b, {});
    DelayRenderer engine(2, b, 1.0f);
    long t = 0;
    // Two wet blocks, 960 samples, come first, more than the 512 of delay, so the ramp starts when
    // both paths already carry signal. The ramp takes 2400 samples, about five blocks, and the
    // rest of the 40 plays fully dry.
    std::vector<bool> bypass(40, true);
    bypass[0] = bypass[1] = false;
    const auto out = run(fader, engine, 2, std::vector<int>(40, 480), bypass, t);
    for (int c = 0; c < 2; ++c)
        for (long i = b; i < 40 * 480; ++i)
            ASSERT_FLOAT_EQ(out[std::size_t(c)][std::size_t(i)], signal(c, i - b)) << c << " " << i;
    EXPECT_EQ(fader.getPosition(), 0.0f);
}

// A block of N samples moves the position by N + 1 steps. One step is 1/2400, so a block of 480
// takes it from 1 to about 0.7996.
TEST(BypassCrossfader, PositionMovesLinearlyNPlusOneStepsPerBlock)
{
    BypassCrossfader fader;
    fader.prepare(48000, 480, 1, 1, 512, {});
    struct Zero : halvox::IBlockRenderer {
        void renderBlock(juce::AudioBuffer<float>& b) override { b.clear(); }
    } wetSilence;
    const float step = float(1000.0 / (50.0 * 48000.0));
    juce::AudioBuffer<float> buffer(1, 480);
    buffer.clear();
    fader.process(buffer, true, wetSilence);
    EXPECT_NEAR(fader.getPosition(), 1.0f - 481 * step, 1e-4f);
    // From wet to dry takes 2400 samples: 5 blocks of 480 get within one block's steps.
    for (int i = 0; i < 4; ++i)
        fader.process(buffer, true, wetSilence);
    // Five blocks make 2405 steps, more than the 2400 needed, so the position must stop at 0 and
    // not run to about -0.002. The next check starts from that 0 and climbs 481 steps.
    EXPECT_NEAR(fader.getPosition(), 0.0f, 1e-4f);
    fader.process(buffer, false, wetSilence);
    EXPECT_NEAR(fader.getPosition(), 481 * step, 1e-4f);
    fader.prepare(48000, 480, 1, 1, 512, {});
    EXPECT_EQ(fader.getPosition(), 1.0f); // every prepare starts fully wet
}

// With a mono input and a two-channel buffer, the hosts whose second flag is set get channel 0
// copied over channel 1 before rendering. With the first flag set too, a one-channel buffer skips
// the renderer and keeps its samples.
TEST(BypassCrossfader, HostsThatCopyAMonoInputAndLogicsOneChannelBuffers)
{
    struct Case {
        const char* host;
        BypassCrossfader::HostTraits traits;
        int inputs, channels;
        bool copies, untouched;
    };
    const Case cases[] = {
        {"other, mono in", {false, false}, 1, 2, false, false},
        {"Cubase, mono in", {false, true}, 1, 2, true, false},
        {"Logic, mono in", {true, true}, 1, 2, true, false},
        {"Cubase, stereo in", {false, true}, 2, 2, false, false},
        {"Logic, one channel", {true, true}, 1, 1, true, true},
        {"other, one channel", {false, false}, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        BypassCrossfader fader;
        fader.prepare(48000, 64, c.inputs, c.channels, 128, c.traits);
        EXPECT_EQ(fader.copiesChannel(), c.copies);
        // Reads channel 1 before applying its gain, so it sees what the fader passed on. The
        // halving then marks rendered buffers: 0.25 becomes 0.125, while an untouched one stays at
        // 0.25.
        struct Seen : halvox::IBlockRenderer {
            void renderBlock(juce::AudioBuffer<float>& b) override
            {
                ++calls;
                if (b.getNumChannels() > 1)
                    second = b.getSample(1, 5);
                b.applyGain(0.5f);
            }
            int calls = 0;
            float second = 0;
        } seen;
        juce::AudioBuffer<float> buffer(c.channels, 64);
        for (int s = 0; s < 64; ++s) {
            buffer.setSample(0, s, 0.25f);
            // The second channel differs from the first in value and sign, so a copy shows as 0.25
            // and its absence as -0.75.
            if (c.channels > 1)
                buffer.setSample(1, s, -0.75f);
        }
        fader.process(buffer, false, seen);
        EXPECT_EQ(seen.calls, c.untouched ? 0 : 1);
        if (c.channels > 1) {
            EXPECT_EQ(seen.second, c.copies ? 0.25f : -0.75f);
        }
        EXPECT_EQ(buffer.getSample(0, 5), c.untouched ? 0.25f : 0.125f);
    }
}

TEST(BypassCrossfader, HostTraitsComeFromTheDetectedHost)
{
    using H = juce::PluginHostType;
    struct Case {
        H::HostType host;
        bool copies;
    };
    for (const Case c : {Case{H::AppleLogic, true}, Case{H::SteinbergCubase5Bridged, true},
                         Case{H::SteinbergCubase10_5, true}, Case{H::SteinbergNuendoGeneric, true},
                         Case{H::SteinbergNuendo3, true}, Case{H::Reaper, false}, Case{H::AbletonLive11, false},
                         Case{H::AppleGarageBand, false}, Case{H::SteinbergWavelab8, false}}) {
        // Must be in place before the prepare calls, which pass no traits here and so take them
        // from the detected host.
        halvox::ScopedPluginHostType host(c.host);
        BypassCrossfader mono, stereo;
        mono.prepare(48000, 64, 1, 2, 128);
        // The stereo fader is the control: with two inputs there is nothing to copy, whatever the
        // host.
        stereo.prepare(48000, 64, 2, 2, 128);
        EXPECT_EQ(mono.copiesChannel(), c.copies) << int(c.host);
        EXPECT_FALSE(stereo.copiesChannel());
    }
}

// Mended: the dry lines must stay exactly B behind after a prepare that changes their
// size without a release, and for host blocks longer than the prepared one.
TEST(BypassCrossfader, DryLineStaysBBehindWhateverThePrepareAndBlockSizes)
{
    struct Case {
        const char* name;
        int firstBlock, secondBlock; // prepared sizes (0: no second prepare)
        std::vector<int> blocks;     // host blocks after the last prepare
    };
    const Case cases[] = {
        {"larger prepare without release", 64, 480, std::vector<int>(30, 480)},
        {"smaller prepare without release", 480, 64, std::vector<int>(200, 64)},
        {"host block above the prepared one", 256, 0, {256, 1000, 777, 2048, 256, 1500, 3000, 100}},
        {"prepared for zero samples", 0, 0, std::vector<int>(3000, 1)},
        {"prepared for one sample", 1, 0, std::vector<int>(3000, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BypassCrossfader fader;
        int prepared = c.firstBlock;
        // B comes from the processor's own rule for the prepared size, so the test follows it if
        // the rule changes.
        int b = halvox::HalvoxAudioProcessor::internalBlockSize(prepared);
        fader.prepare(48000, prepared, 2, 2, b, {});
        long t = 0;
        DelayRenderer warmUp(2, b, 1.0f);
        // Bypassed blocks fill the dry lines with real signal, so that the second prepare has old
        // samples to deal with. For a prepared size of zero the blocks are one sample long, as
        // empty ones would feed nothing.
        run(fader, warmUp, 2, std::vector<int>(8, std::max(1, prepared)), std::vector<bool>(8, true), t);
        if (c.secondBlock > 0) {
            prepared = c.secondBlock;
            b = halvox::HalvoxAudioProcessor::internalBlockSize(prepared);
            fader.prepare(48000, prepared, 2, 2, b, {});
        }
        // Restart the stream where the lines stand: the engine restarts with B zeros.
        DelayRenderer engine(2, b, 1.0f);
        const long start = t;
        std::vector<bool> bypass(c.blocks.size(), true);
        // One wet block, then bypass: the position moves while samples are compared, so dry and
        // wet must agree at changing gains and not only at one end.
        bypass[0] = false;
        const auto out = run(fader, engine, 2, c.blocks, bypass, t);
        long compared = 0;
        // The first b samples are left out, since the new engine still plays its zeros there while
        // the dry lines may hold warm-up signal. After that both paths must give the input from b
        // samples earlier, counted from start.
        for (int ch = 0; ch < 2; ++ch)
            for (std::size_t i = std::size_t(b); i < out[0].size(); ++i, ++compared)
                ASSERT_FLOAT_EQ(out[std::size_t(ch)][i], signal(ch, start + long(i) - b)) << ch << " " << i;
        // Without this, a B longer than the whole output would let the case pass with nothing
        // compared.
        EXPECT_GT(compared, 0);
    }
}

// Mended: a larger prepare without a release keeps each dry line's newest samples, behind
// zeros, and never reads past what the line holds.
TEST(BypassCrossfader, LargerPrepareWithoutReleaseKeepsTheNewestDrySamples)
{
    BypassCrossfader fader;
    fader.prepare(48000, 64, 1, 1, 128, {}); // lines of 64 + 128
    struct Zero : halvox::IBlockRenderer {
        void renderBlock(juce::AudioBuffer<float>& b) override { b.clear(); }
    } silentWet;
    const float history = 0.6180339f;
    juce::AudioBuffer<float> block(1, 64);
    // Eight blocks are 512 samples, more than the 192 the line holds, so it is full of the history
    // value. The wet side is silent, which leaves the dry line as the only source of what follows.
    for (int i = 0; i < 8; ++i) {
        for (int s = 0; s < 64; ++s)
            block.setSample(0, s, history);
        fader.process(block, false, silentWet);
    }

    fader.prepare(48000, 480, 1, 1, 512, {}); // lines of 480 + 512
    juce::AudioBuffer<float> silence(1, 480);
    silence.clear();
    // The prepare put the position back to 1, so this block ramps from wet towards dry, and the
    // dry share after sample i is (i + 1) / 2400. The block's own input does not show, because 480
    // samples are fewer than the delay of 512.
    fader.process(silence, true, silentWet);
    const float step = float(1000.0 / (50.0 * 48000.0));
    for (int i = 0; i < 480; ++i) {
        // Sample i shows the input 512 samples back: history for i >= 512 - 192.
        const float dry = i >= 512 - 192 ? history : 0.0f;
        // The 192 kept samples surface from i = 320: sample 319 must be 0, and sample 320 is
        // 321/2400 of the history value, about 0.083. Kept samples in the wrong place would move
        // that edge.
        ASSERT_NEAR(silence.getSample(0, i), float(i + 1) * step * dry, 1e-5f) << i;
    }
}

} // namespace
