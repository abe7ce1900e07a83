/*
 * Checks the curves of the frequency response graph by turning their drawn paths back into
 * frequencies and dB values. The expected numbers come from a transform written out here and from
 * the same data file, read through a second set. Other tests count how often the curves are
 * recomputed, feed the graph missing or malformed data files, and check its layout. Tests that
 * need the real data skip themselves when no data folder was handed in; the others write their own
 * files or use an empty folder.
 */
#include "editor/graph/FrequencyResponseGraphComponent.h"

#include "support/PictureFile.h"

#include "data/DataFileFixtures.h"
#include "data/Hrir.h"
#include "data/HrirReader.h"
#include "data/Wav.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

using namespace halvox;

constexpr int graphWidth = 258;  // the XY pad's place on the panel
constexpr int graphHeight = 282; // of which the curves get all but the bottom 24
// 282 - 24 = 258, the same as the width, so the plot is square.
constexpr int plotHeight = graphHeight - 24;

// Gives a set with nothing loaded yet. The tests declare it before the graph that refers to it, so
// it is destroyed after the graph.
std::unique_ptr<velk::Hrir> makeHrirSet()
{
    return std::make_unique<velk::Hrir>(
        std::make_unique<velk::HrirReader>(std::make_unique<velk::file::WavFactory>(), velk::upsampleByZeroInsertion));
}

struct Point {
    double x, y;
};

// Keeps the start of each sub-path and the end of each line, which the iterator hands out in x1
// and y1 for both kinds. A curve drawn as one line through its bins therefore gives one point per
// bin.
std::vector<Point> pointsOf(const juce::Path& path)
{
    std::vector<Point> points;
    juce::Path::Iterator it(path);
    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back({it.x1, it.y1});
    return points;
}

// The dB value a point stands for: -4.5 dB on the centre line, 60 dB over the height.
double dbOf(const Point& p) { return (plotHeight / 2.0 - p.y) * 60.0 / plotHeight - 4.5; }

// Logarithmic axis from 500 Hz at x = 0 to 20 kHz at the full width. 1 kHz lies at log 2 / log 40
// = 0.188 of it, about x = 48.5.
double xOf(double frequency)
{
    return (std::log10(frequency) - std::log10(500.0)) / (std::log10(20000.0) - std::log10(500.0)) * graphWidth;
}

// Standard deviation over the values, used as a measure of how flat a curve is. The list must not
// be empty, as the mean divides by its size.
double spread(const std::vector<double>& v)
{
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    double sum = 0;
    for (double x : v)
        sum += (x - mean) * (x - mean);
    return std::sqrt(sum / double(v.size()));
}

// A graph as the panel sets it up: its place, the fixed direction (left, at ear height).
struct ShownGraph {
    explicit ShownGraph(velk::IHrir& set, const std::string& folder) : graph("frequency response graph", set, folder)
    {
        graph.setBounds(71, 84, graphWidth, graphHeight);
        graph.setPosition(velk::SphericalPosition::fromPolar(0.0f, -90.0f, 1.0f));
        // Comes last, so the first computation already has the final size and direction. The
        // recompute test counts on exactly one update by this point.
        graph.setVisible(true);
    }
    // Both accessors return copies, so points taken earlier stay as they were when the graph
    // changes afterwards.
    std::vector<Point> plain() const { return pointsOf(graph.getPlotter().getPlainCurve().getPath()); }
    std::vector<Point> clarity() const { return pointsOf(graph.getPlotter().getClarityCurve().getPath()); }
    FrequencyResponseGraphComponent graph;
};

// dB of 0.5 |X[k]| over a 256-point transform of the first 128 samples, written out.
std::vector<double> referenceDb(const float* samples, std::size_t first, std::size_t last)
{
    std::vector<double> db;
    for (std::size_t k = first; k <= last; ++k) {
        std::complex<double> x;
        for (std::size_t i = 0; i < 128; ++i)
            x += double(samples[i]) * std::polar(1.0, -2 * std::numbers::pi * double(k * i) / 256.0);
        db.push_back(20 * std::log10(0.5 * std::abs(x)));
    }
    return db;
}

TEST(FrequencyResponseGraph, PlotsTheLeftEarAtMinus90AtTheTrueBinFrequencies)
{
    REQUIRE_DATA();
    auto set = makeHrirSet();
    ShownGraph shown(*set, test::testDataFolder());
    ASSERT_TRUE(shown.graph.hasResponse());

    // The same response straight from the data file: azimuth 90 in the set's counting.
    auto reference = makeHrirSet();
    reference->load(48000, test::testDataFolder());
    // Stops here on another length, because the buffer below is sized for 139 frames. Only the
    // first 128 of them enter the transform.
    ASSERT_EQ(reference->getHrirLength(), 139u);
    velk::MultichannelBuffer hrir(2, 139);
    reference->getHrir(hrir, 90, 0);

    // 256-point transform at 48 kHz: 187.5 Hz per bin; 500 Hz ... 20 kHz holds bins 3 ... 106.
    const std::vector<double> left = referenceDb(hrir.getChannel(0), 3, 106);
    const std::vector<double> right = referenceDb(hrir.getChannel(1), 3, 106);
    const std::vector<Point> points = shown.plain();
    // Bins 3 to 106 make 104 points. Bin 2 at 375 Hz and bin 107 at 20062.5 Hz fall outside the
    // plotted range.
    ASSERT_EQ(points.size(), 104u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The first point belongs to bin 3, so point 0 stands for 562.5 Hz and point 103 for 19875
        // Hz.
        const double f = double(i + 3) * 48000.0 / 256.0;
        EXPECT_NEAR(points[i].x, xOf(f), 1e-3) << f;
        // One pixel is 60 / 258 = 0.23 dB, so this tolerance allows less than a tenth of a pixel.
        EXPECT_NEAR(dbOf(points[i]), left[i], 0.02) << f;
    }
    // The left ear is the near one for a source on the left.
    const double leftMean = std::accumulate(left.begin(), left.end(), 0.0) / double(left.size());
    const double rightMean = std::accumulate(right.begin(), right.end(), 0.0) / double(right.size());
    // Shows that the two ears differ clearly in this data, so a curve drawn from the right ear
    // could not have passed the comparison above.
    EXPECT_GT(leftMean, rightMean + 3.0);
}

TEST(FrequencyResponseGraph, ClarityFlattensTheCurveAndBoostsNoBinBeyond25Db)
{
    REQUIRE_DATA();
    auto set = makeHrirSet();
    ShownGraph shown(*set, test::testDataFolder());

    // With Clarity at its initial zero the two curves must lie on each other, point by point.
    const std::vector<Point> plain = shown.plain();
    const std::vector<Point> atZero = shown.clarity();
    ASSERT_EQ(atZero.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_FLOAT_EQ(float(atZero[i].x), float(plain[i].x)) << i;
        EXPECT_NEAR(atZero[i].y, plain[i].y, 1e-4) << i;
    }

    shown.graph.setClarity(1.0f);
    const std::vector<Point> atFull = shown.clarity();
    ASSERT_EQ(atFull.size(), plain.size());
    std::vector<double> plainDb, clarityDb;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        plainDb.push_back(dbOf(plain[i]));
        clarityDb.push_back(dbOf(atFull[i]));
        // Limits only the boost; a bin may be lowered by any amount. The small slack covers the
        // rounding of path coordinates.
        EXPECT_LE(clarityDb.back() - plainDb.back(), 25.0 + 1e-3) << i;
    }
    // Flatter means less than half the spread of the plain curve.
    EXPECT_LT(spread(clarityDb), 0.5 * spread(plainDb));
    EXPECT_EQ(pointsOf(shown.graph.getPlotter().getPlainCurve().getPath()).size(), plain.size()); // untouched
}

TEST(FrequencyResponseGraph, RecomputesOncePerChangeAndOnlyWhileShown)
{
    REQUIRE_DATA();
    auto set = makeHrirSet();
    ShownGraph shown(*set, test::testDataFolder());
    // A reference to the live plotter, so each later read of the counts sees the updates made by
    // the step before it.
    const auto& plotter = shown.graph.getPlotter();
    const int plain = plotter.getPlainCurve().getUpdateCount();
    const int clarity = plotter.getClarityCurve().getUpdateCount();
    EXPECT_EQ(plain, 1); // on becoming visible
    EXPECT_EQ(clarity, 1);

    struct Step {
        const char* what;
        std::function<void(FrequencyResponseGraphComponent&)> act;
        int plainUpdates, clarityUpdates;
    };
    // The rows build on each other and cannot be reordered: "same clarity" needs the 0.5 of the
    // row above it. Going from distance 1 to 3 counts as the same direction. What changes while
    // the graph is hidden costs nothing until "shown again", which updates both curves once for
    // the two changes.
    const std::vector<Step> steps{
        {"new clarity", [](auto& g) { g.setClarity(0.5f); }, 0, 1},
        {"same clarity", [](auto& g) { g.setClarity(0.5f); }, 0, 0},
        {"another clarity", [](auto& g) { g.setClarity(0.25f); }, 0, 1},
        {"same direction", [](auto& g) { g.setPosition(velk::SphericalPosition::fromPolar(0, -90, 3)); }, 0, 0},
        {"new direction", [](auto& g) { g.setPosition(velk::SphericalPosition::fromPolar(10, -90, 1)); }, 1, 0},
        {"hidden", [](auto& g) { g.setVisible(false); }, 0, 0},
        {"clarity while hidden", [](auto& g) { g.setClarity(0.75f); }, 0, 0},
        {"direction while hidden", [](auto& g) { g.setPosition(velk::SphericalPosition::fromPolar(0, -90, 1)); }, 0, 0},
        {"shown again", [](auto& g) { g.setVisible(true); }, 1, 1},
        {"disabled", [](auto& g) { g.setEnabled(false); }, 0, 0},
        {"clarity while disabled", [](auto& g) { g.setClarity(0.1f); }, 0, 0},
    };
    // Running totals, starting from the update made on becoming visible. After the last row they
    // stand at 3 for the plain curve and 4 for the clarity curve.
    int expectedPlain = plain, expectedClarity = clarity;
    for (const Step& s : steps) {
        s.act(shown.graph);
        expectedPlain += s.plainUpdates;
        expectedClarity += s.clarityUpdates;
        EXPECT_EQ(plotter.getPlainCurve().getUpdateCount(), expectedPlain) << s.what;
        EXPECT_EQ(plotter.getClarityCurve().getUpdateCount(), expectedClarity) << s.what;
    }
}

// Nothing to show: the graph opens, draws its grid and no curve.
TEST(FrequencyResponseGraph, WithoutReadableDataShowsTheGridOnly)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> write;
    };
    const std::vector<Case> cases{
        {"missing file", [](const std::string&) {}},
        {"not a wave file",
         [](const std::string& folder) { test::writeBytes(folder + "/HVXdata121.dat", {'n', 'o', 'p', 'e'}); }},
        {"one channel",
         [](const std::string& folder) {
             // As many samples as in the 44.1 kHz case below, so it is the channel count that is
             // wrong and not the amount of data.
             test::WavHeader header;
             header.channels = 1;
             test::writeFloatWav(folder + "/HVXdata121.dat", header, std::vector<float>(2522 * 139, 0.1f));
         }},
        {"too short",
         [](const std::string& folder) {
             // 27800 samples where the other cases write 350558, with a default header.
             test::writeFloatWav(folder + "/HVXdata121.dat", {}, std::vector<float>(2 * 139 * 100, 0.1f));
         }},
        {"44.1 kHz samples in the 48 kHz file",
         [](const std::string& folder) {
             test::WavHeader header;
             header.sampleRate = 44100;
             test::writeFloatWav(folder + "/HVXdata121.dat", header, test::codedHrirSamples(139, 2522 * 139));
         }},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no file of the previous case is left to be read.
        test::TempFolder folder;
        c.write(folder.str());
        auto set = makeHrirSet();
        // Held by pointer so that construction can happen inside the no-throw check and the graph
        // still be used after it.
        std::unique_ptr<ShownGraph> shown;
        ASSERT_NO_THROW(shown = std::make_unique<ShownGraph>(*set, folder.str())) << c.what;
        EXPECT_FALSE(shown->graph.hasResponse()) << c.what;
        // Raising Clarity asks for a new clarity curve, which must stay empty when there is no
        // response to work from.
        shown->graph.setClarity(1.0f);
        EXPECT_TRUE(shown->graph.getPlotter().getPlainCurve().getPath().isEmpty()) << c.what;
        EXPECT_TRUE(shown->graph.getPlotter().getClarityCurve().getPath().isEmpty()) << c.what;

        const juce::Image image = test::paintOf(shown->graph);
        // Row 129 is the middle of the plot, where dbOf gives -4.5 dB.
        const juce::Colour centre = image.getPixelAt(graphWidth / 2 + 7, plotHeight / 2);
        EXPECT_EQ(centre.getGreen(), 139) << c.what << ": the centre line is drawn";

        // A good file later: the next graph reads it.
        test::writeCodedHrirFile(folder.str(), '1', 48000, 139);
        // Uses the same set whose load has just failed, so a failure must not stop the set from
        // loading later. This graph is never made visible: the response is read without that.
        FrequencyResponseGraphComponent next("frequency response graph", *set, folder.str());
        EXPECT_TRUE(next.hasResponse()) << c.what;
    }
}

TEST(FrequencyResponseGraph, GridSpansTheAreaAboveTheBottomMargin)
{
    auto set = makeHrirSet();
    // The layout does not depend on a response, so an empty folder will do and the test runs
    // without the data files.
    test::TempFolder empty;
    FrequencyResponseGraphComponent graph("frequency response graph", *set, empty.str());
    EXPECT_EQ(graph.getName(), "frequency response graph");
    graph.setBounds(0, 0, graphWidth, graphHeight);
    // An ASSERT, because the loop below fetches both children by index.
    ASSERT_EQ(graph.getNumChildComponents(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(graph.getChildComponent(i)->getBounds(), juce::Rectangle<int>(0, 0, graphWidth, plotHeight));
        EXPECT_TRUE(graph.getChildComponent(i)->isVisible());
    }
    // 10 - 24 would be negative; the height of the plot has to stop at 0.
    graph.setSize(100, 10); // shorter than the margin
    EXPECT_EQ(graph.getChildComponent(0)->getHeight(), 0);
}

// The graph as the panel shows it, once with Clarity off and once at 100.
TEST(FrequencyResponseGraph, Pictures)
{
    REQUIRE_DATA();
    auto set = makeHrirSet();
    for (const float clarity : {0.0f, 1.0f}) {
        ShownGraph shown(*set, test::testDataFolder());
        shown.graph.setClarity(clarity);
        // Painted at twice the size. The test checks that the pictures can be written, not what
        // they show.
        const juce::Image image = test::paintOnPanel(shown.graph, 2.0f);
        const std::string name = clarity == 0.0f ? "graph-clarity-0.png" : "graph-clarity-100.png";
        EXPECT_TRUE(test::writePicture(image, name)) << name;
    }
}

} // namespace
