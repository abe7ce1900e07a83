/*
 * Checks how DirectFilterRenderer turns a source's direction, distance and gains into a pair of
 * ear responses. A test makes a Rig, sets fields on its FakeView, renders into a fresh buffer and
 * compares the result with the formula behind the fake HRIR set, scaled by the expected factor.
 * The renderer reads the view and the Clarity holder on each render, so a test may change them
 * between two renders of one rig. The fakes also record lookups and Clarity amounts, which shows
 * what ran as well as what came out. The distance and azimuth curves are tested directly through
 * static functions.
 */
#include "binaural/DirectFilterRenderer.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "input/OcclusionProcessor.h"
#include "parameters/ParameterSet.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace halvox::velk {
namespace {

// Default HRIR length of a Rig, and the length expectPairIs assumes; a rig built with another
// length needs its own comparison.
constexpr std::size_t n = 32;

// An HRIR set whose response for each direction is recognisable, and which remembers what
// it was asked for.
class FakeHrir : public IHrir {
public:
    void load(int, const std::string&) override {}
    int getUpsamplingFactor() const override { return 1; }
    std::size_t getHrirLength() const override { return length; }
    // Fills `length` samples per channel and leaves the rest of the buffer alone. The method is
    // const, which is why the notes it takes are mutable.
    void getHrir(MultichannelBuffer& out, int azimuth, int elevation) const override
    {
        lastAzimuth = azimuth;
        lastElevation = elevation;
        ++calls;
        for (std::uint64_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < length; ++i)
                out.getChannel(c)[i] = sample(azimuth, elevation, c, i);
    }
    // Static, so a test can compute expected values without an instance. Azimuth, elevation and
    // channel each shift the phase by a different amount, so a wrong lookup changes the samples;
    // the first one for 0, 0, channel 0 is sin(0.37), about 0.362.
    static float sample(int azimuth, int elevation, std::uint64_t channel, std::size_t i)
    {
        return std::sin(0.37f * static_cast<float>(i + 1) + 0.011f * static_cast<float>(azimuth) +
                        0.023f * static_cast<float>(elevation) + (channel ? 1.3f : 0.0f)) /
               static_cast<float>(i + 1);
    }
    std::size_t length = n;
    // 9999 is no direction a test looks up, so a lookup that never happened cannot pass for a real
    // one.
    mutable int lastAzimuth = 9999, lastElevation = 9999, calls = 0;
};

// Settable fields cover what these tests vary; the remaining getters return constants. The
// renderer holds this view by reference, so assigning a field is enough to affect the next render.
struct FakeView : ISpatialParameterSetView {
    float azimuth = 0, elevation = 0, directGain = 0, directPathOcclusion = 0, azimuthScale = 1;
    float distance = 1, distanceScale = 1;
    RotationMatrix rotation;
    float getAzimuth() const override { return azimuth; }
    float getElevation() const override { return elevation; }
    float getDirectGain() const override { return directGain; }
    float getDirectPathOcclusion() const override { return directPathOcclusion; }
    float getOcclusion() const override { return 0; }
    float getReflectionLowPass() const override { return 20000; }
    float getReflectionHighPass() const override { return 20; }
    RotationMatrix getRotationMatrix() const override { return rotation; }
    float getAzimuthScale() const override { return azimuthScale; }
    float getStereoWidth() const override { return 0; }
    float getLfeGain() const override { return 0; }
    float getDistance() const override { return distance; }
    float getDistanceScale() const override { return distanceScale; }
    float getReflectionGain() const override { return 0; }
    float getTopWall() const override { return 0; }
    float getBottomWall() const override { return 0; }
    float getLeftWall() const override { return 0; }
    float getRightWall() const override { return 0; }
    float getFrontWall() const override { return 0; }
    float getBackWall() const override { return 0; }
};

// Doubles the pair and notes the amount it saw.
struct ClaritySpy : IInPlaceProcessor {
    // Keeps a reference to the amount, so each run sees its current value and not the one at
    // creation.
    explicit ClaritySpy(float& a, std::vector<float>& seen) : amount(a), seen(seen) {}
    void process(MultichannelBuffer& b) override
    {
        seen.push_back(amount);
        // Doubling the whole buffer leaves an exact factor of 2 in the output, which a test can
        // multiply into its expectation.
        for (std::uint64_t c = 0; c < 2; ++c)
            for (std::uint64_t i = 0; i < b.getNumFrames(); ++i)
                b.getChannel(c)[i] *= 2.0f;
    }
    float& amount;
    std::vector<float>& seen;
};

// Supplies real occlusion and stereo stages and a spy for Clarity. The other creators do nothing
// and leave the caller's pointer unchanged.
class Parts : public IBinauralComponentFactory {
public:
    void createUpdateChecker(std::unique_ptr<IUpdateChecker>&, const ISpatialParameterSetView&, bool, bool,
                             const IExtraParameterSet*) const override
    {
    }
    void createRealtimeReflectionMechanic(std::unique_ptr<IReflectionMechanic>&, float,
                                          VirtualAcoustics::Type) const override
    {
    }
    void createReflectionMechanic(std::unique_ptr<IReflectionMechanic>&, float, VirtualAcoustics::Type) const override
    {
    }
    void createCrossFader(std::unique_ptr<ICrossFader>&, std::uint64_t, std::uint64_t) const override {}
    void createOcclusionProcessor(std::unique_ptr<IInPlaceProcessor>& out, float rate, float& amount) const override
    {
        // The filter gets the address of the amount, so it can follow later changes without being
        // rebuilt.
        out = std::make_unique<OcclusionProcessor>(rate, 2, &amount, GenericBiquadFilterFactory{});
    }
    void createClarityProcessor(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t length, float,
                                float& amount) const override
    {
        clarityLength = length;
        // The spy writes into this object's list, so Parts must outlive the renderer that owns the
        // spy; Rig declares them in that order.
        out = std::make_unique<ClaritySpy>(amount, claritySeen);
    }
    void createStereoProcessor(std::unique_ptr<IStereoProcessor>& out, std::uint64_t length,
                               float rate) const override
    {
        out = std::make_unique<StereoProcessor>(length, static_cast<int>(rate));
    }
    void createDirectFilterRenderer(std::unique_ptr<IInPlaceProcessor>&, float, bool, const ISpatialParameterSetView&,
                                    const boost::any&, const IHrir&) const override
    {
    }
    void createReflectionRenderer(std::unique_ptr<IInPlaceProcessor>&, float, std::uint64_t, bool,
                                  const ISpatialParameterSetView&, const IHrir&,
                                  std::unique_ptr<IReflectionMechanic>) const override
    {
    }
    mutable std::vector<float> claritySeen;
    mutable std::uint64_t clarityLength = 0;
};

struct Rig {
    explicit Rig(bool stereo = false, std::size_t length = n)
    {
        // Has to come before the renderer is made, because the renderer passes the HRIR length on
        // to its Clarity stage during construction.
        hrir.length = length;
        renderer = std::make_unique<DirectFilterRenderer>(48000.0f, view, holder, hrir, stereo, parts);
    }
    MultichannelBuffer render()
    {
        // Twice the HRIR length, 64 frames by default, so the half beyond the response can be
        // checked too. A new buffer each time keeps one render from leaking into the next.
        MultichannelBuffer b(2, 2 * hrir.length);
        renderer->process(b);
        return b;
    }
    FakeView view;
    FakeHrir hrir;
    Parts parts;
    // Must contain an ExtraParameterSet, or the renderer's constructor throws.
    boost::any holder{ExtraParameterSet(ClarityValue(0.0f))};
    std::unique_ptr<DirectFilterRenderer> renderer;
    // Casting to a reference edits the set inside the holder; a cast by value would change a copy
    // the renderer never sees. The scale is 0 to 100: a value of 50 reaches the Clarity stage as
    // 0.5.
    void setClarity(float v) { boost::any_cast<ExtraParameterSet&>(holder).setClarity(v); }
};

// A failed ASSERT here leaves only this helper; the calling test carries on.
void expectPairIs(const MultichannelBuffer& b, int azimuth, int elevation, float factor)
{
    for (std::uint64_t c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR(b.getChannel(c)[i], FakeHrir::sample(azimuth, elevation, c, i) * factor, 1e-6f)
                << "channel " << c << " sample " << i;
        // Compared exactly, since samples past the response should be untouched zeros rather than
        // small residues.
        for (std::size_t i = n; i < b.getNumFrames(); ++i)
            ASSERT_EQ(b.getChannel(c)[i], 0.0f);
    }
}

TEST(DirectFilterRenderer, DistanceWeight)
{
    struct Case {
        float distance, scale, weight;
    };
    // The curve is 1 / ((d + 0.7)^0.75 + 0.3265) with d = distance x scale: about 0.202 at 7. At
    // 20 a further factor of one half applies, giving about 0.0498.
    const float at7 = 1.0f / (std::pow(7.7f, 0.75f) + 0.3265f);
    const float at20 = 0.5f / (std::pow(20.7f, 0.75f) + 0.3265f);
    // Pairs such as 7 x 1 and 3.5 x 2 show that only the product counts. Products of 0 and 0.05
    // share the weight the curve has at 0.1, and from 33 on the weight is zero.
    const Case cases[] = {{0, 1, 0.8529534f}, {25, 0, 0.8529534f}, {0.05f, 1, 0.8529534f}, {7, 1, at7},
                          {3.5f, 2, at7},     {20, 1, at20},       {10, 2, at20},          {33, 1, 0},
                          {40, 1, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(DirectFilterRenderer::distanceWeight(c.distance, c.scale), c.weight, 1e-6f)
            << c.distance << " x " << c.scale;
}

TEST(DirectFilterRenderer, FrontalAzimuthWarp)
{
    struct Case {
        float azimuth, scale, warped;
    };
    // Within 90 degrees the result is 90 x (|azimuth| / 90)^scale with the sign kept: 45 at scale
    // 2 gives 90 x 0.25 = 22.5. The rear half and the ends stay put. Scales within 0.01 of 1
    // change nothing, where the plain power at 1.009 would give about 44.72.
    const Case cases[] = {{45, 2, 22.5f},     {-45, 2, -22.5f},  {90, 2, 90},     {-90, 2, -90},
                          {120, 2, 120},      {-150, 3, -150},   {0, 2, 0},       {45, 1.0f, 45},
                          {45, 1.009f, 45},   {45, 0.991f, 45},  {60, 0.5f, 73.484692f}};
    for (const Case& c : cases)
        EXPECT_NEAR(DirectFilterRenderer::warpAzimuth(c.azimuth, c.scale), c.warped, 1e-4f)
            << c.azimuth << " ^ " << c.scale;
}

TEST(DirectFilterRenderer, RenderedPairIsTheSetsResponseForTheLookedUpDirectionTimesItsWeight)
{
    struct Case {
        float azimuth, elevation, distance, scale, azimuthScale, directGain;
        int lookupAzimuth, lookupElevation;
    };
    // Expected lookups are warped first, then truncated towards zero and negated: 45 at azimuth
    // scale 2 becomes 22.5 and looks up -22, while -75.5 looks up 75. The last case puts a source
    // at an effective distance of 5 x 4 = 20.
    const Case cases[] = {
        {30, 10, 3, 1, 1, 0, -30, 10},    {-75.5f, -42.9f, 1, 1, 1, -6, 75, -42},
        {2.7f, 0, 1, 1, 1, 0, -2, 0},     {-2.7f, 0, 1, 1, 1, 0, 2, 0},
        {45, 0, 2, 1, 2, 0, -22, 0},      {90, 0, 2, 1, 2, 0, -90, 0},
        {0, 0, 20, 1, 1, 3, 0, 0},        {170, 5, 0, 1, 1, 0, -170, 5},
        {-120, 0, 5, 4, 1, 0, 120, 0},
    };
    for (const Case& c : cases) {
        // A new rig per case, so a direction noted in one case cannot satisfy the next.
        Rig rig;
        rig.view.azimuth = c.azimuth;
        rig.view.elevation = c.elevation;
        rig.view.distance = c.distance;
        rig.view.distanceScale = c.scale;
        rig.view.azimuthScale = c.azimuthScale;
        rig.view.directGain = c.directGain;
        const auto b = rig.render();
        EXPECT_EQ(rig.hrir.lastAzimuth, c.lookupAzimuth) << c.azimuth;
        EXPECT_EQ(rig.hrir.lastElevation, c.lookupElevation) << c.elevation;
        // For -6 dB at distance 1 this is 0.501 x 0.551, about 0.276. The weight comes from the
        // renderer's own function, whose values DistanceWeight checks separately.
        const float factor =
            std::pow(10.0f, c.directGain / 20.0f) * DirectFilterRenderer::distanceWeight(c.distance, c.scale);
        expectPairIs(b, c.lookupAzimuth, c.lookupElevation, factor);
    }
}

TEST(DirectFilterRenderer, DirectGainMinusSixHalvesAndBeyond33MetresIsSilent)
{
    Rig rig;
    rig.view.distance = 4;
    const auto full = rig.render();
    rig.view.directGain = -6;
    const auto half = rig.render();
    // 10^(-6 / 20) is 0.501187, so -6 dB is slightly more than an exact half.
    for (std::uint64_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR(half.getChannel(c)[i], full.getChannel(c)[i] * 0.501187f, 1e-6f);

    // Back to 0 dB, so the silence that follows can come only from the distance. 33 itself already
    // counts as out of range.
    rig.view.directGain = 0;
    for (float d : {33.0f, 45.0f}) {
        rig.view.distance = d;
        const auto silent = rig.render();
        for (std::uint64_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < silent.getNumFrames(); ++i)
                ASSERT_EQ(silent.getChannel(c)[i], 0.0f) << d;
    }
}

TEST(DirectFilterRenderer, HeadRotationTurnsTheLookupButNotTheWeight)
{
    Rig rig;
    rig.view.distance = 10;
    // Turns the frontal axis to the right: a source straight ahead is heard at +90 degrees.
    rig.view.rotation.m = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}};
    // The source sits at azimuth 0, so the -90 looked up is the rotated +90 negated. The expected
    // weight still uses the plain distance of 10, because turning the head moves nothing closer.
    const auto b = rig.render();
    EXPECT_EQ(rig.hrir.lastAzimuth, -90);
    EXPECT_EQ(rig.hrir.lastElevation, 0);
    expectPairIs(b, -90, 0, DirectFilterRenderer::distanceWeight(10, 1));
}

TEST(DirectFilterRenderer, ClarityRunsOnlyForBinauralOutputAboveZero)
{
    Rig rig;
    EXPECT_EQ(rig.parts.clarityLength, n) << "the Clarity stage is made for the HRIR length";
    rig.render();
    EXPECT_TRUE(rig.parts.claritySeen.empty()) << "Clarity 0 leaves the HRIR untouched";
    rig.setClarity(50);
    const auto b = rig.render();
    // An ASSERT, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(rig.parts.claritySeen.size(), 1u);
    EXPECT_FLOAT_EQ(rig.parts.claritySeen[0], 0.5f);
    expectPairIs(b, 0, 0, 2.0f * DirectFilterRenderer::distanceWeight(1, 1));

    // Clarity is well above zero here, so an empty list shows that the stereo output itself skips
    // the stage.
    Rig stereo(true, 139);
    stereo.setClarity(80);
    stereo.render();
    EXPECT_TRUE(stereo.parts.claritySeen.empty());
    EXPECT_EQ(stereo.hrir.calls, 0) << "the stereo output does not read the HRIR set";
}

TEST(DirectFilterRenderer, StereoOutputStraightAheadHasTapsAt35And34)
{
    // A length of 139 leaves room for the tap at sample 69 checked below; the default rig renders
    // just 64 frames.
    Rig rig(true, 139);
    rig.view.distance = 2;
    rig.view.directGain = -3;
    const auto b = rig.render();
    const float g = std::pow(10.0f, -3.0f / 20.0f) * DirectFilterRenderer::distanceWeight(2, 1);
    for (std::uint64_t c = 0; c < 2; ++c) {
        // Straight ahead, the 69 samples that separate the ears at 90 degrees split into 35 and
        // 34, and the level 0.895 is the midpoint of 1.39 and 0.4.
        const std::size_t tap = c == 0 ? 35 : 34;
        for (std::size_t i = 0; i < b.getNumFrames(); ++i)
            ASSERT_NEAR(b.getChannel(c)[i], i == tap ? 0.895f * g : 0.0f, 1e-6f) << c << " " << i;
    }
    // A source on the right: the loud tap on channel 1 at sample 0.
    rig.view.azimuth = 90;
    // Distance and direct gain have not changed, so g still holds and only the tap positions and
    // levels move.
    const auto right = rig.render();
    EXPECT_NEAR(right.getChannel(1)[0], 1.39f * g, 1e-6f);
    EXPECT_NEAR(right.getChannel(0)[69], 0.4f * g, 1e-6f);
}

TEST(DirectFilterRenderer, DirectPathOcclusionFiltersThePair)
{
    // Two rigs that differ only in occlusion, each with its own filter state.
    Rig open, occluded;
    occluded.view.directPathOcclusion = 1.0f;
    const auto a = open.render();
    const auto b = occluded.render();
    // A 200 Hz low-pass at 48 kHz keeps little of a response this short.
    double ea = 0, eb = 0;
    for (std::uint64_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < a.getNumFrames(); ++i) {
            ea += a.getChannel(c)[i] * a.getChannel(c)[i];
            eb += b.getChannel(c)[i] * b.getChannel(c)[i];
        }
    EXPECT_LT(eb, ea * 0.05);
    // Without this lower bound a renderer that produced pure silence would pass the check above.
    EXPECT_GT(eb, 0.0);
}

TEST(DirectFilterRenderer, ProcessAllocatesNothing)
{
    for (bool stereo : {false, true}) {
        Rig rig(stereo, 139);
        // Clarity and occlusion are both switched on so that their stages run inside the counted
        // loop as well, Clarity in the binaural pass only.
        rig.setClarity(30);
        rig.view.directPathOcclusion = 0.5f;
        MultichannelBuffer b(2, 2 * 139);
        rig.parts.claritySeen.reserve(16); // the spy's own notes
        // Counting starts once the rig, the buffer and the reserved notes exist, so only the ten
        // renders are measured.
        halvox::test::AllocationCounter counter;
        for (int i = 0; i < 10; ++i) {
            rig.view.azimuth = static_cast<float>(i * 31 - 150);
            // Runs from 0 to 36, so the last render also takes in the silent range beyond 33.
            rig.view.distance = static_cast<float>(i * 4);
            rig.renderer->process(b);
        }
        EXPECT_EQ(counter.count(), 0u) << stereo;
    }
}

TEST(DirectFilterRenderer, AHolderWithoutTheClaritySetFailsConstruction)
{
    FakeView view;
    FakeHrir hrir;
    Parts parts;
    const boost::any wrong{42};
    // The holder contains an int, and the mismatch surfaces while the renderer is being built,
    // before anything is rendered.
    EXPECT_THROW(DirectFilterRenderer(48000.0f, view, wrong, hrir, false, parts), boost::bad_any_cast);
}

} // namespace
} // namespace halvox::velk
