// Checks the data files that the data builder generated into HALVOX_TEST_DATA_DIR (run-tests.sh
// and the CI job set it), read through the plug-in's own readers. Without the variable the
// tests skip.

#include "data/FileReader.h"
#include "data/Hrir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>

using namespace halvox::velk;

namespace {

using halvox::test::testDataFolder;

// Each call builds its own object and loads the rate from disk. A failed load throws and so fails
// the calling test.
std::unique_ptr<Hrir> loadedSet(int rate)
{
    auto hrir = std::make_unique<Hrir>(
        std::make_unique<HrirReader>(std::make_unique<file::WavFactory>(), upsampleByZeroInsertion));
    hrir->load(rate, testDataFolder());
    return hrir;
}

double energy(const float* x, std::size_t n)
{
    // Summed in double, so that adding many small squares to a larger total loses little
    // precision.
    double e = 0;
    for (std::size_t i = 0; i < n; ++i)
        e += static_cast<double>(x[i]) * x[i];
    return e;
}

// The first sample that reaches a tenth of the channel's peak.
double onset(const float* x, std::size_t n)
{
    // The threshold follows the channel's own peak, so a quiet ear is measured like a loud one: a
    // peak of 0.5 puts the onset at the first sample of magnitude 0.05 or more. A silent channel
    // gives 0, as no sample is below a threshold of 0.
    float peak = 0;
    for (std::size_t i = 0; i < n; ++i)
        peak = std::max(peak, std::abs(x[i]));
    std::size_t i = 0;
    while (i < n && std::abs(x[i]) < 0.1f * peak)
        ++i;
    return static_cast<double>(i);
}

// The difference between the two ears for one direction, in level and in arrival time. Both values
// are positive for a source on the right.
struct Interaural {
    double levelDb; // right over left
    double timeMs;  // left onset minus right onset: positive when the right ear hears first
};

// Output channel 0 is the left ear, channel 1 the right ear.
Interaural interaural(const IHrir& hrir, int rate, int azimuth, int elevation)
{
    MultichannelBuffer out(2, hrir.getHrirLength());
    hrir.getHrir(out, azimuth, elevation);
    const std::size_t n = hrir.getHrirLength();
    // The levels are energies, hence the factor 10: ten times the energy on the right gives +10
    // dB. Onsets at sample 40 on the left and 10 on the right at 48000 Hz give 30 x 1000 / 48000 =
    // 0.625 ms.
    return {10.0 * std::log10(energy(out.getChannel(1), n) / energy(out.getChannel(0), n)),
            (onset(out.getChannel(0), n) - onset(out.getChannel(1), n)) * 1000.0 / rate};
}

const int allRates[] = {24000, 44100, 48000, 88200, 96000, 176400, 192000};

} // namespace

// Loads each rate and walks the whole 5-degree grid, 73 azimuths by 37 elevations. The upsampled
// rates must have the length of their base rate times the factor, such as 2 x 139 = 278 at 96000.
TEST(GeneratedHrirs, LoadAtEverySupportedRate)
{
    REQUIRE_DATA();
    struct Row {
        int rate;
        std::size_t length;
        int factor;
    };
    const Row rows[] = {{24000, 70, 1},  {44100, 128, 1}, {48000, 139, 1}, {88200, 256, 2},
                        {96000, 278, 2}, {176400, 512, 4}, {192000, 556, 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rate);
        const auto hrir = loadedSet(row.rate);
        ASSERT_EQ(hrir->getHrirLength(), row.length);
        ASSERT_EQ(hrir->getUpsamplingFactor(), row.factor);
        MultichannelBuffer out(2, row.length);
        for (int az = -180; az <= 180; az += 5)
            for (int el = -90; el <= 90; el += 5) {
                hrir->getHrir(out, az, el);
                for (std::size_t ch = 0; ch < 2; ++ch) {
                    const double e = energy(out.getChannel(ch), row.length);
                    // The finite check catches NaN and infinity, the lower bound a response that
                    // is silent or nearly so.
                    ASSERT_TRUE(std::isfinite(e) && e > 1e-4) << az << " " << el << " channel " << ch;
                    // Only the samples at multiples of the factor may carry data; those between
                    // must be exactly zero, not merely small. With a factor of 1 no sample is
                    // tested here.
                    for (std::size_t i = 0; i < row.length; ++i)
                        if (i % static_cast<std::size_t>(row.factor) != 0) {
                            ASSERT_EQ(out.getChannel(ch)[i], 0.0f);
                        }
                }
            }
        // The frontal response carries unit energy per ear.
        hrir->getHrir(out, 0, 0);
        // The check takes the mean of both ears, so a small difference between them is tolerated
        // as long as the average energy is 1.
        const double front = (energy(out.getChannel(0), row.length) + energy(out.getChannel(1), row.length)) / 2;
        EXPECT_NEAR(front, 1.0, 1e-3);
    }
}

TEST(GeneratedHrirs, ASourceOnTheRightIsLouderAndEarlierInTheRightChannel)
{
    REQUIRE_DATA();
    for (int rate : allRates) {
        SCOPED_TRACE(rate);
        const auto hrir = loadedSet(rate);
        // The set counts azimuths to the left: a source at +90 (right) is looked up at -90.
        const auto right = interaural(*hrir, rate, -90, 0);
        // 8 dB means that the right ear receives more than six times the energy of the left.
        EXPECT_GT(right.levelDb, 8.0);
        // Onsets are whole samples, so at 24000 Hz this window admits differences of 14 to 20
        // samples.
        EXPECT_GT(right.timeMs, 0.55);
        EXPECT_LT(right.timeMs, 0.85);
        const auto left = interaural(*hrir, rate, 90, 0);
        EXPECT_LT(left.levelDb, -8.0);
        EXPECT_LT(left.timeMs, -0.55);
        EXPECT_GT(left.timeMs, -0.85);
        // Front, back, straight up and straight down lie at equal distance from both ears, so
        // level and time should nearly agree. At elevation -90 the azimuth of 45 makes no
        // difference to the direction.
        for (auto [az, el] : {std::pair{0, 0}, std::pair{180, 0}, std::pair{0, 90}, std::pair{45, -90}}) {
            const auto median = interaural(*hrir, rate, az, el);
            EXPECT_LT(std::abs(median.levelDb), 2.0) << az << " " << el;
            EXPECT_LT(std::abs(median.timeMs), 0.1) << az << " " << el;
        }
    }
}

// Compares each grid point with its next neighbour in azimuth and in elevation, so that a response
// stored in the wrong place shows up as a jump in level or time.
TEST(GeneratedHrirs, NeighbouringDirectionsDifferLittle)
{
    REQUIRE_DATA();
    const int rate = 48000;
    const auto hrir = loadedSet(rate);
    // The loops stop one step short of 180 and 90, because the comparisons below add 5 to each
    // angle. Starting at -85 leaves out the lower pole.
    for (int el = -85; el <= 85; el += 5)
        for (int az = -180; az < 180; az += 5) {
            const auto a = interaural(*hrir, rate, az, el);
            const auto b = interaural(*hrir, rate, az + 5, el);
            const auto c = interaural(*hrir, rate, az, el + 5);
            EXPECT_LT(std::abs(a.levelDb - b.levelDb), 3.0) << az << " " << el;
            // At 48000 Hz one sample is about 0.021 ms, so the onset difference may change by at
            // most 5 samples per step.
            EXPECT_LT(std::abs(a.timeMs - b.timeMs), 0.12) << az << " " << el;
            EXPECT_LT(std::abs(a.levelDb - c.levelDb), 3.0) << az << " " << el;
            EXPECT_LT(std::abs(a.timeMs - c.timeMs), 0.12) << az << " " << el;
        }
}

namespace {

// What the tests expect of one entry: its number in the file's table, the linear gain that belongs
// to it, and its length in frames at 48000 Hz, from which the lengths at the other rates are
// derived.
struct Room {
    int entry;
    float gain;
    std::int32_t length48k;
};

// The table covers entries 15 to 60, each once and in no numeric order, so a room has to be found
// by its entry number and not by its position here.
const Room rooms[] = {
    {30, 0.0336f, 81533},        {16, 0.011076f, 74340},      {59, 0.00767f, 106317},    {60, 0.015f, 64691},
    {54, 0.0228f, 128903},       {25, 0.01381f, 200302},      {26, 0.036f, 174114},      {47, 0.00931f, 100320},
    {24, 0.0093f, 68147},        {17, 0.011f, 36750},         {53, 0.0425f, 21590},      {28, 0.02583f, 22020},
    {57, 0.0287f, 32358},        {56, 0.02867f, 27201},       {55, 0.0237f, 40378},      {15, 0.05306f, 23147},
    {21, 0.00675f, 37572},       {23, 0.01073f, 22268},       {58, 0.1227f, 47364},      {27, 0.0424f, 51637},
    {18, 0.07f, 27312},          {51, 0.0572f, 36790},        {20, 0.037648f, 4096},     {52, 0.21612f, 4096},
    {41, 0.0369081f, 12784},     {19, 0.02736f, 30587},       {22, 0.0418852f, 220245},  {29, 0.070597306f, 55656},
    {33, 0.051692557f, 23535},   {42, 0.00977f, 70341},       {49, 0.034f, 104480},      {34, 0.036f, 118587},
    {40, 0.0283f, 45106},        {32, 0.01185f, 29832},       {43, 0.02831784f, 37391},  {48, 0.02524f, 32018},
    {38, 0.0097098f, 119211},    {35, 0.007296088f, 120179},  {44, 0.0182f, 128975},     {39, 0.05f, 90418},
    {36, 0.0233f, 86655},        {46, 0.008208f, 71044},      {45, 0.03248f, 30312},     {31, 0.042f, 80037},
    {37, 0.0177f, 126121},       {50, 0.0121f, 127377},
};

// One response file and the sample rate its frames are meant for.
struct Family {
    int rate;
    const char* name;
};
const Family families[] = {{44100, "/HVXdata510.dat"}, {48000, "/HVXdata511.dat"}, {24000, "/HVXdata512.dat"}};

// One channel of interleaved stereo frames.
std::vector<double> channel(const std::vector<float>& frames, std::size_t ch)
{
    std::vector<double> x(frames.size() / 2);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = frames[2 * i + ch];
    return x;
}

// Four poles of a Butterworth-like low-pass or high-pass: two equal biquads in a row.
std::vector<double> filtered(std::vector<double> x, bool highPass, double frequency, double rate)
{
    // The cutoff is turned into an angle per sample, which must stay below pi: the frequency has
    // to be under half the rate. The 8000 Hz high-pass used below still fits the 24000 Hz files.
    const double w = 2.0 * M_PI * frequency / rate;
    const double alpha = std::sin(w) / (2.0 * 0.7071);
    const double c = std::cos(w);
    // The first and third input coefficients of these biquads are equal, so b0 serves for both and
    // there is no b2.
    const double b0 = highPass ? (1 + c) / 2 : (1 - c) / 2;
    const double b1 = highPass ? -(1 + c) : 1 - c;
    const double a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
    // The second pass filters the output of the first, which doubles the steepness. Its history
    // starts at zero again.
    for (int pass = 0; pass < 2; ++pass) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = (b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2) / a0;
            // The order matters: x1 moves to x2 before v replaces it, and v is saved as input
            // before the output overwrites it in place.
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    return x;
}

// The time in which the level falls by 60 dB, as a fraction of the response length: a straight
// line fitted to the levels of 18 windows between 5 % and 95 % of the length.
double decayTime(const std::vector<double>& x)
{
    std::vector<double> t, db;
    for (int k = 0; k < 18; ++k) {
        // Window 0 covers 5 % to 10 % of the length and window 17 covers 90 % to 95 %, so the very
        // start and the very end stay out of the fit.
        const double from = 0.05 + 0.05 * k;
        const auto a = static_cast<std::size_t>(from * static_cast<double>(x.size()));
        const auto b = static_cast<std::size_t>((from + 0.05) * static_cast<double>(x.size()));
        double e = 0;
        for (std::size_t i = a; i < b; ++i)
            e += x[i] * x[i];
        t.push_back(from + 0.025);
        // The mean power is used, because rounding can make one window a sample longer than the
        // next. A window without any energy would give minus infinity and spoil the whole fit.
        db.push_back(10.0 * std::log10(e / static_cast<double>(b - a)));
    }
    const double mt = std::accumulate(t.begin(), t.end(), 0.0) / static_cast<double>(t.size());
    const double md = std::accumulate(db.begin(), db.end(), 0.0) / static_cast<double>(db.size());
    // Least squares: the slope is the covariance of time and level over the variance of time, in
    // dB per response length.
    double num = 0, den = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        num += (t[i] - mt) * (db[i] - md);
        den += (t[i] - mt) * (t[i] - mt);
    }
    // A slope of -60 dB per length gives 1.0, and one of -120 gives 0.5. The caller reads smaller
    // results as faster decay.
    return -60.0 / (num / den);
}

} // namespace

TEST(GeneratedRoomResponses, EveryRoomHasItsLengthAndTheSameLoudnessAfterItsGain)
{
    REQUIRE_DATA();
    const FileReader reader;
    for (const auto& family : families) {
        const std::string path = testDataFolder() + family.name;
        for (const auto& room : rooms) {
            SCOPED_TRACE(std::to_string(family.rate) + " entry " + std::to_string(room.entry));
            // The product is cut to whole frames: 81533 frames at 48000 Hz become 40766 at 24000
            // Hz, not 40766.5. The count must match the stored length, because the check below
            // looks at the very last frame.
            const auto frames = static_cast<std::size_t>(static_cast<float>(family.rate) / 48000.0f
                                                         * static_cast<float>(room.length48k));
            std::vector<float> samples;
            reader.read(samples, path, 2 * frames, 60, room.entry);
            // The last frame is part of the entry, not zero padding of the reader.
            ASSERT_TRUE(samples[2 * frames - 2] != 0.0f || samples[2 * frames - 1] != 0.0f);
            for (std::size_t ch = 0; ch < 2; ++ch) {
                const auto x = channel(samples, ch);
                const double e = std::inner_product(x.begin(), x.end(), x.begin(), 0.0);
                // The gain scales amplitudes, so it enters squared against an energy. A gain of
                // 0.0336 calls for an energy of about 88.6, and the tolerance is 10 %.
                EXPECT_NEAR(e * room.gain * room.gain, 0.1, 0.01) << "channel " << ch;
            }
        }
        // The entries no room type uses still lie inside the file.
        for (int entry : {1, 10, 11, 12, 14}) {
            // One stereo frame is enough, since the reader throws when an entry's offset lies
            // outside the file.
            std::vector<float> samples;
            EXPECT_NO_THROW(reader.read(samples, path, 2, 60, entry));
        }
    }
}

TEST(GeneratedRoomResponses, DecayToMinusSixtyDecibelsFasterAtHighFrequenciesInDecorrelatedChannels)
{
    REQUIRE_DATA();
    const FileReader reader;
    for (const auto& family : families) {
        const std::string path = testDataFolder() + family.name;
        for (const auto& room : rooms) {
            // The limit applies to the length at 48000 Hz, so the same rooms are skipped for each
            // file, whatever its rate.
            if (room.length48k < 12000)
                continue; // the cars and the booth are too short for a stable decay measurement
            SCOPED_TRACE(std::to_string(family.rate) + " entry " + std::to_string(room.entry));
            const auto frames = static_cast<std::size_t>(static_cast<float>(family.rate) / 48000.0f
                                                         * static_cast<float>(room.length48k));
            std::vector<float> samples;
            reader.read(samples, path, 2 * frames, 60, room.entry);
            const auto left = channel(samples, 0);
            const auto right = channel(samples, 1);

            // Low frequencies fall by 60 dB over the whole length, high ones in well under that.
            for (const auto* x : {&left, &right}) {
                const double low = decayTime(filtered(*x, false, 500.0, family.rate));
                EXPECT_NEAR(low, 1.0, 0.1);
                // The high band is compared with the measured low band of the same channel, not
                // with a fixed time.
                EXPECT_LT(decayTime(filtered(*x, true, 8000.0, family.rate)), 0.8 * low);
            }

            const double lr = std::inner_product(left.begin(), left.end(), right.begin(), 0.0);
            const double ll = std::inner_product(left.begin(), left.end(), left.begin(), 0.0);
            const double rr = std::inner_product(right.begin(), right.end(), right.begin(), 0.0);
            // This is the normalised correlation: 1 for identical channels, -1 for inverted ones,
            // near 0 for unrelated ones. The absolute value rejects both kinds of likeness.
            EXPECT_LT(std::abs(lr) / std::sqrt(ll * rr), 0.1);
        }
    }
}
