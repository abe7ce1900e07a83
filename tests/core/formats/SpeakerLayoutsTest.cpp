/*
 * Checks the speaker layout table record by record: order, names, channel counts, positions,
 * virtual speakers and the triangles that join them into a sphere. One parameterised suite runs
 * the general rules on each listed id, and a second compares the channel order and angles of
 * selected layouts with hand-written strings. Virtual speakers fill the poles where no real
 * speaker covers them, and triangle corners index either the real or the virtual list. The
 * geometry helpers turn those corners into unit vectors, so that area and coverage can be computed
 * in double precision.
 */
#include "formats/OutputFormat.h"
#include "formats/SpeakerLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace halvox::velk;

namespace {

// Also the parameter of the record suite, so a new row brings its own run of each general rule.
struct Expected {
    int id;
    const char* name;
    std::size_t channels;
    bool lfe;
};

// Every record in table order with its name, channel count and LFE presence.
const Expected expectedLayouts[] = {
    {21, "LRCS", 4, false},
    {51, "LCRS", 4, false},
    {22, "Quad", 4, false},
    {52, "Quad", 4, false},
    {23, "4.0", 4, false},
    {24, "5.0 Film", 5, false},
    {25, "5.0 ITU", 5, false},
    {26, "5.1 Film", 6, true},
    {27, "5.1 ITU", 6, true},
    {49, "5.1 ITU", 6, true},
    {28, "6.0", 6, false},
    {29, "6.1", 7, true},
    {53, "6.1", 7, true},
    {30, "7.0", 7, false},
    {31, "7.1", 8, true},
    {54, "7.1", 8, true},
    {32, "7.1 SDDS", 8, true},
    {50, "7.1 SDDS", 8, true},
    {33, "5.0.2", 7, false},
    {34, "5.0.4", 9, false},
    {35, "5.1.2", 8, true},
    {55, "5.1.2", 8, true},
    {36, "5.1.4", 10, true},
    {56, "5.1.4", 10, true},
    {37, "7.0.2", 9, false},
    {38, "7.0.4", 11, false},
    {59, "7.0.4", 11, false},
    {39, "7.1.2", 10, true},
    {57, "7.1.2", 10, true},
    {40, "7.1.4", 12, true},
    {60, "7.1.4", 12, true},
    {58, "7.1.4", 12, true},
    {42, "8.0", 8, false},
    {61, "9.0.4", 13, false},
    {62, "9.0.4", 13, false},
    {63, "9.0.6", 15, false},
    {64, "9.0.6", 15, false},
    {43, "9.1", 10, true},
    {68, "9.1", 10, true},
    {41, "9.1.2", 12, true},
    {65, "9.1.4", 14, true},
    {66, "9.1.4", 14, true},
    {69, "9.1.4", 14, true},
    {48, "9.1.6", 16, true},
    {67, "9.1.6", 16, true},
    {70, "9.1.6", 16, true},
    {44, "10.0", 10, false},
    {45, "11.1", 12, true},
    {46, "13.1", 14, true},
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing parameter is printed as
// raw bytes, including the address held in name.
void PrintTo(const Expected& e, std::ostream* os) { *os << e.id << " \"" << e.name << "\""; }

struct Vec {
    double x, y, z;
};

Vec cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Scales to length 1, which the solid angle formula needs. The position must not be the centre: an
// LFE has length 0 and would give NaN.
Vec unit(const SphericalPosition& p)
{
    const double n = std::sqrt(double(p.getX()) * p.getX() + double(p.getY()) * p.getY() + double(p.getZ()) * p.getZ());
    return {p.getX() / n, p.getY() / n, p.getZ() / n};
}

// The kind of a corner selects the list its index refers to. Indexes are used unchecked here;
// TrianglesUseEveryRegularSpeakerAndNoLfe tests their range.
std::array<Vec, 3> corners(const SpeakerLayout& layout, const LayoutTriangle& t)
{
    std::array<Vec, 3> v;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& vertex = t.vertices[i];
        v[i] = unit(vertex.kind == LayoutTriangle::Vertex::Virtual ? layout.virtualSpeakers[vertex.index].position
                                                                   : layout.speakers[vertex.index].position);
    }
    return v;
}

// Solid angle of the spherical triangle (Van Oosterom and Strackee).
double solidAngle(const std::array<Vec, 3>& v)
{
    // The absolute value makes the result independent of the order in which the corners are
    // listed.
    const double num = std::fabs(dot(v[0], cross(v[1], v[2])));
    const double den = 1.0 + dot(v[0], v[1]) + dot(v[1], v[2]) + dot(v[2], v[0]);
    // atan2 stays correct when den is zero or negative, which happens for large triangles. Three
    // corners on the axes give num 1 and den 1, so the result is 2 · π/4 = π/2, one eighth of the
    // full 4π.
    return 2.0 * std::atan2(num, den);
}

// Whether direction d lies inside (or on an edge of) the spherical triangle, whatever its winding.
bool contains(const std::array<Vec, 3>& v, const Vec& d)
{
    // Lets a direction on a shared edge count as inside both triangles, so rounding cannot open a
    // gap between them.
    constexpr double eps = 1e-9;
    // Reversing the corner order flips the sign of the three edge tests below; this factor flips
    // them back.
    const double orientation = dot(v[0], cross(v[1], v[2])) > 0 ? 1.0 : -1.0;
    // Two corners and the centre of the sphere span a plane. A direction is inside when it lies on
    // the inner side of all three such planes.
    return orientation * dot(d, cross(v[0], v[1])) >= -eps && orientation * dot(d, cross(v[1], v[2])) >= -eps &&
           orientation * dot(d, cross(v[2], v[0])) >= -eps;
}

// GoogleTest wants unique names of letters, digits and underscores. Layout names repeat and
// contain dots, so the id is used instead.
std::string idName(const testing::TestParamInfo<Expected>& info) { return "id" + std::to_string(info.param.id); }

class SpeakerLayoutRecord : public testing::TestWithParam<Expected> {
protected:
    const SpeakerLayout& layout() const
    {
        const auto* l = findSpeakerLayout(GetParam().id);
        // ASSERT macros return void and cannot be used in a function that returns a value.
        // GoogleTest reports the exception as a failure of the running test instead.
        if (l == nullptr)
            throw std::runtime_error("no record");
        return *l;
    }
};

} // namespace

TEST(SpeakerLayoutTable, HoldsTheRecordsInTableOrder)
{
    const auto& table = speakerLayouts();
    // Stops here on a size mismatch, because the loop would otherwise index past the end of
    // expectedLayouts.
    ASSERT_EQ(table.size(), std::size(expectedLayouts));
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].format, expectedLayouts[i].id) << "record " << i;
}

TEST_P(SpeakerLayoutRecord, NameChannelsAndLfe)
{
    const auto& e = GetParam();
    const auto& l = layout();
    EXPECT_EQ(l.name, e.name);
    EXPECT_EQ(speakerLayoutName(e.id), e.name);
    EXPECT_EQ(l.speakers.size(), e.channels);
    EXPECT_EQ(OutputFormat(e.id).numChannels(), e.channels);
    // Compares addresses: the lookup has to return the record's own list, not a copy of it.
    EXPECT_EQ(&speakerLayoutSpeakers(e.id), &l.speakers);
    EXPECT_EQ(speakerLayoutHasLfe(e.id), e.lfe);
    EXPECT_EQ(OutputFormat(e.id).hasLfe(), e.lfe);
    EXPECT_TRUE(OutputFormat(e.id).isSpeakerLayout());
    EXPECT_TRUE(isSpeakerLayoutFormat(e.id));
    EXPECT_LE(std::count_if(l.speakers.begin(), l.speakers.end(),
                            [](const LayoutSpeaker& s) { return s.type == LayoutSpeaker::Lfe; }),
              1);
}

TEST_P(SpeakerLayoutRecord, SpeakersAtOneAndAHalfMetresAndTheLfeAtTheCentre)
{
    for (const auto& s : layout().speakers) {
        // The LFE has no direction, so it sits at the origin, and the 1.5 m rule below does not
        // apply to it.
        if (s.type == LayoutSpeaker::Lfe) {
            EXPECT_EQ(s.position.getDistance(), 0.0f);
            EXPECT_EQ(s.position.getAzimuth(), 0.0f);
            EXPECT_EQ(s.position.getElevation(), 0.0f);
            continue;
        }
        ASSERT_EQ(s.type, LayoutSpeaker::Regular);
        EXPECT_EQ(s.position.getDistance(), 1.5f);
        // Cartesian and polar form describe the same point.
        const auto again = SphericalPosition::fromPolar(s.position.getElevation(), s.position.getAzimuth(), 1.5f);
        // Compared exactly, so a table built with different arithmetic from fromPolar fails even
        // if only the last bit differs. Note that fromPolar takes the elevation before the
        // azimuth.
        EXPECT_EQ(again.getX(), s.position.getX());
        EXPECT_EQ(again.getY(), s.position.getY());
        EXPECT_EQ(again.getZ(), s.position.getZ());
    }
}

namespace {

// One layout as text: "-110/30" is azimuth -110 and elevation 30. Words are separated by exactly
// one space, since the parser would take a second one as an empty word.
struct WrittenOut {
    int id;
    const char* speakers; // azimuth/elevation in degrees per channel, in channel order; LFE
};

// The hosts' variants and five generic layouts, speaker by speaker in channel order.
const WrittenOut writtenOutLayouts[] = {
    {49, "-30/0 30/0 -110/0 110/0 0/0 LFE"}, // "5.1 ITU", Logic and GarageBand variant of 27
    {50, "-45/0 45/0 -135/0 135/0 0/0 LFE -22/0 22/0"}, // "7.1 SDDS", Logic and GarageBand variant of 32
    {51, "-30/0 30/0 180/0 0/0"}, // "LCRS", Logic and GarageBand variant of 21
    {52, "-45/0 45/0 -135/0 135/0"}, // "Quad", Logic and GarageBand variant of 22
    {53, "-30/0 30/0 180/0 -110/0 110/0 0/0 LFE"}, // "6.1", Logic and GarageBand variant of 29
    {54, "-45/0 45/0 -135/0 135/0 -90/0 90/0 0/0 LFE"}, // "7.1", Logic and GarageBand variant of 31
    {55, "-30/0 30/0 -110/0 110/0 0/0 LFE -90/63 90/63"}, // "5.1.2", Logic and GarageBand variant of 35
    {56, "-30/0 30/0 -110/0 110/0 0/0 LFE -45/55 45/55 -135/55 135/55"}, // "5.1.4", Logic and GarageBand variant of 36
    {57, "-45/0 45/0 -135/0 135/0 -90/0 90/0 0/0 LFE -90/63 90/63"}, // "7.1.2", Logic and GarageBand variant of 39
    {58, "-45/0 45/0 -135/0 135/0 -90/0 90/0 0/0 LFE -45/55 45/55 -135/55 135/55"}, // "7.1.4", Logic and GarageBand variant of 40
    {59, "-30/0 30/0 0/0 -90/0 90/0 -30/30 30/30 -135/30 135/30 -135/0 135/0"}, // "7.0.4", Avid variant of 38
    {60, "-30/0 30/0 0/0 LFE -90/0 90/0 -45/45 45/45 -135/45 135/45 -135/0 135/0"}, // "7.1.4", Avid variant of 40
    {62, "-30/0 30/0 0/0 -90/0 90/0 -45/45 45/45 -135/45 135/45 -135/0 135/0 -60/0 60/0"}, // "9.0.4", Avid variant of 61
    {64, "-30/0 30/0 0/0 -90/0 90/0 -45/45 45/45 -135/45 135/45 -135/0 135/0 -60/0 60/0 -90/45 90/45"}, // "9.0.6", Avid variant of 63
    {66, "-30/0 30/0 0/0 LFE -90/0 90/0 -45/45 45/45 -135/45 135/45 -135/0 135/0 -60/0 60/0"}, // "9.1.4", Avid variant of 65
    {67, "-30/0 30/0 0/0 LFE -90/0 90/0 -45/45 45/45 -135/45 135/45 -135/0 135/0 -60/0 60/0 -90/45 90/45"}, // "9.1.6", Avid variant of 48
    {68, "-60/0 60/0 0/0 LFE -135/0 135/0 -30/0 30/0 -90/0 90/0"}, // "9.1", Nuendo variant of 43
    {69, "-30/0 30/0 0/0 LFE -90/0 90/0 -45/45 45/45 -135/45 135/45 -135/0 135/0 -60/0 60/0"}, // "9.1.4", Nuendo variant of 65
    {70, "-30/0 30/0 0/0 LFE -90/0 90/0 -45/45 45/45 -135/45 135/45 -135/0 135/0 -60/0 60/0 -90/45 90/45"}, // "9.1.6", Nuendo variant of 48
    {27, "-30/0 30/0 0/0 LFE -110/0 110/0"}, // "5.1 ITU"
    {31, "-30/0 30/0 0/0 LFE -90/0 90/0 -135/0 135/0"}, // "7.1"
    {40, "-30/0 30/0 0/0 LFE -90/0 90/0 -45/45 45/45 -135/45 135/45 -135/0 135/0"}, // "7.1.4"
    {48, "-90/0 90/0 0/0 LFE -135/0 135/0 -45/45 45/45 -135/45 135/45 -60/0 60/0 -30/0 30/0 -90/45 90/45"}, // "9.1.6"
    {46, "-30/0 30/0 0/0 LFE -150/0 150/0 -110/0 110/0 0/90 -30/30 0/30 30/30 -110/30 110/30"}, // "13.1"
};

void PrintTo(const WrittenOut& w, std::ostream* os) { *os << w.id; }

// One parsed channel. For the LFE both angles are 0 and are not compared.
struct Direction {
    bool lfe;
    float azimuth, elevation;
};

std::vector<Direction> parseSpeakers(const std::string& text)
{
    std::vector<Direction> out;
    std::size_t at = 0;
    while (at < text.size()) {
        // The last word has no space after it, so find returns npos and the minimum turns that
        // into the end of the text.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        if (word == "LFE") {
            out.push_back({true, 0.0f, 0.0f});
        } else {
            // In "-110/30" the slash is at index 4, which gives -110 before it and 30 after it.
            const std::size_t slash = word.find('/');
            out.push_back({false, std::stof(word.substr(0, slash)), std::stof(word.substr(slash + 1))});
        }
        // Skips the separating space. After the last word this lands one past the text length,
        // which ends the loop.
        at = end + 1;
    }
    return out;
}

// Degrees between two azimuths, 180 and -180 being the same direction.
float azimuthDifference(float a, float b)
{
    // A plain difference fails at the back: 179.5 and -180 differ by 359.5, which the minimum
    // below turns into 0.5. The fmod maps a full turn, as between 180 and -180, to 0.
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// An empty fixture that gives the written-out layouts their own parameter type, separate from the
// record suite.
class WrittenOutLayout : public testing::TestWithParam<WrittenOut> {};

} // namespace

TEST_P(WrittenOutLayout, SpeakerAnglesInChannelOrder)
{
    const auto* layout = findSpeakerLayout(GetParam().id);
    ASSERT_NE(layout, nullptr);
    const auto expected = parseSpeakers(GetParam().speakers);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(layout->speakers.size(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "channel " << c);
        const auto& s = layout->speakers[c];
        // Comparing the type first keeps an LFE on the wrong channel from passing as a speaker at
        // 0/0.
        ASSERT_EQ(s.type == LayoutSpeaker::Lfe, expected[c].lfe);
        if (expected[c].lfe)
            continue;
        EXPECT_NEAR(s.position.getElevation(), expected[c].elevation, 1e-3f);
        // Straight up, the azimuth names no direction.
        if (std::fabs(expected[c].elevation) < 90.0f) {
            EXPECT_LT(azimuthDifference(s.position.getAzimuth(), expected[c].azimuth), 1e-3f)
                << s.position.getAzimuth() << " for " << expected[c].azimuth;
        }
    }
}

// Needs its own naming function because idName takes the parameter type of the other suite.
INSTANTIATE_TEST_SUITE_P(HostVariantsAndGenericLayouts, WrittenOutLayout, testing::ValuesIn(writtenOutLayouts),
                         [](const testing::TestParamInfo<WrittenOut>& info) { return "id" + std::to_string(info.param.id); });

TEST_P(SpeakerLayoutRecord, VirtualSpeakersFollowTheRules)
{
    const auto& l = layout();
    std::set<std::uint64_t> earLevel;
    bool anyAbove = false;
    for (std::uint64_t i = 0; i < l.speakers.size(); ++i) {
        // The LFE has elevation 0 and would otherwise be taken for an ear-level speaker.
        if (l.speakers[i].type == LayoutSpeaker::Lfe)
            continue;
        if (l.speakers[i].position.getElevation() == 0.0f)
            earLevel.insert(i);
        anyAbove = anyAbove || l.speakers[i].position.getElevation() > 0.0f;
    }

    std::vector<float> poles;
    for (const auto& v : l.virtualSpeakers)
        poles.push_back(v.position.getElevation());
    // With at least one speaker above ear level only the pole below is virtual; a flat layout
    // needs both. The vectors are compared in order, so the upper pole has to come first, as index
    // 0.
    const std::vector<float> expectedPoles = anyAbove ? std::vector<float>{-90.0f} : std::vector<float>{90.0f, -90.0f};
    EXPECT_EQ(poles, expectedPoles);

    for (std::uint64_t vi = 0; vi < l.virtualSpeakers.size(); ++vi) {
        const auto& v = l.virtualSpeakers[vi];
        EXPECT_EQ(v.position.getAzimuth(), 0.0f);
        EXPECT_EQ(v.position.getDistance(), 1.5f);

        // Every ear-level speaker exactly once, nothing else.
        std::multiset<std::uint64_t> listed(v.speakers.begin(), v.speakers.end());
        EXPECT_EQ(std::set<std::uint64_t>(listed.begin(), listed.end()), earLevel) << "virtual speaker " << vi;
        // The set comparison alone would miss duplicates: a list 0, 1, 1 makes the same set as 0,
        // 1 but has size 3.
        EXPECT_EQ(listed.size(), earLevel.size()) << "virtual speaker " << vi;

        // Exactly the listed speakers share triangles with it.
        std::set<std::uint64_t> neighbours;
        for (const auto& t : l.triangles) {
            // Real and virtual speakers are numbered separately, both from 0, so the index means
            // nothing without the kind.
            const bool touches = std::any_of(std::begin(t.vertices), std::end(t.vertices), [vi](const auto& x) {
                return x.kind == LayoutTriangle::Vertex::Virtual && x.index == vi;
            });
            if (!touches)
                continue;
            for (const auto& x : t.vertices)
                if (x.kind == LayoutTriangle::Vertex::Real)
                    neighbours.insert(x.index);
        }
        // Ties the stored list to the mesh: a change to the triangles around a pole needs the
        // matching change in that speaker list.
        EXPECT_EQ(neighbours, earLevel) << "virtual speaker " << vi;
    }
}

TEST_P(SpeakerLayoutRecord, TrianglesUseEveryRegularSpeakerAndNoLfe)
{
    const auto& l = layout();
    std::set<std::uint64_t> used;
    for (const auto& t : l.triangles) {
        // Keyed by kind and index together, so real speaker 0 and virtual speaker 0 count as two
        // corners. Fewer than three entries means a corner is repeated.
        std::set<std::pair<std::int32_t, std::uint64_t>> distinct;
        for (const auto& x : t.vertices) {
            distinct.insert({x.kind, x.index});
            if (x.kind == LayoutTriangle::Vertex::Virtual) {
                // ASSERT rather than EXPECT, here and for the real speakers below, because an
                // index out of range must stop the test before it is used on a list.
                ASSERT_LT(x.index, l.virtualSpeakers.size());
            } else {
                ASSERT_EQ(x.kind, LayoutTriangle::Vertex::Real);
                ASSERT_LT(x.index, l.speakers.size());
                EXPECT_NE(l.speakers[x.index].type, LayoutSpeaker::Lfe) << "LFE channel " << x.index << " in a triangle";
                used.insert(x.index);
            }
        }
        EXPECT_EQ(distinct.size(), 3u);
    }
    for (std::uint64_t i = 0; i < l.speakers.size(); ++i) {
        // Only regular speakers have to appear; the LFE is kept out of the mesh by the check
        // above.
        if (l.speakers[i].type == LayoutSpeaker::Regular) {
            EXPECT_TRUE(used.count(i)) << "speaker " << i << " in no triangle";
        }
    }
}

TEST_P(SpeakerLayoutRecord, TrianglesCoverTheSphere)
{
    const auto& l = layout();
    // Sum in steradians; a full sphere is 4π, about 12.566. A gap lowers the sum and an overlap
    // raises it, and the two could cancel out, so the random directions below test for gaps
    // separately.
    double total = 0.0;
    std::vector<std::array<Vec, 3>> tris;
    for (const auto& t : l.triangles) {
        tris.push_back(corners(l, t));
        const double omega = solidAngle(tris.back());
        // Three corners on one great circle, or two that coincide, give an area near zero, which
        // the total would not show.
        EXPECT_GT(omega, 1e-6) << "degenerate triangle";
        total += omega;
    }
    // Together with full coverage this also rules out overlaps.
    EXPECT_NEAR(total, 4.0 * M_PI, 1e-4);

    // Seeded with the layout id, so a failing direction comes up again on the next run.
    std::mt19937 rng(GetParam().id);
    // Three independent normal values, scaled to length 1, are spread evenly over the sphere;
    // uniform values from a cube would crowd towards its corners.
    std::normal_distribution<double> n;
    for (int i = 0; i < 4000; ++i) {
        Vec d{n(rng), n(rng), n(rng)};
        const double len = std::sqrt(dot(d, d));
        d = {d.x / len, d.y / len, d.z / len};
        const bool inside = std::any_of(tris.begin(), tris.end(), [&d](const auto& t) { return contains(t, d); });
        // Stops at the first uncovered direction, since one gap could otherwise print thousands of
        // messages.
        ASSERT_TRUE(inside) << "direction " << d.x << ", " << d.y << ", " << d.z << " in no triangle";
    }
}

// Runs the record rules for the ids in expectedLayouts. A record added only to the table is caught
// by the size check in HoldsTheRecordsInTableOrder, not here.
INSTANTIATE_TEST_SUITE_P(AllRecords, SpeakerLayoutRecord, testing::ValuesIn(expectedLayouts), idName);
