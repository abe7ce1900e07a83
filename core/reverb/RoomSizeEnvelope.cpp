#include "reverb/RoomSizeEnvelope.h"

namespace halvox::velk {

namespace {

// The measured anchors: rows for room sizes 50, 62.5, 75, 87.5 and 99.5, columns at these
// hundredths of the response.
constexpr std::size_t anchorRowCount = 5;
constexpr std::size_t anchorColumnCount = 7;
constexpr std::array<std::size_t, anchorRowCount> anchorRows{0, 25, 50, 75, 99};
constexpr std::array<std::size_t, anchorColumnCount> anchorColumns{0, 1, 10, 20, 50, 75, 99};
constexpr std::array<std::array<float, anchorColumnCount>, anchorRowCount> anchors{{
    {1.0f, 0.97768307f, 0.6666667f, 0.33333334f, 0.10397219f, 0.064786404f, 0.04748772f},
    {1.0f, 0.9976368f, 0.9693964f, 0.9102587f, 0.23420453f, 0.09045585f, 0.055949844f},
    {1.0f, 0.99921465f, 0.9908984f, 0.97791207f, 0.85434544f, 0.26276785f, 0.095703214f},
    {1.0f, 0.99961513f, 0.9957369f, 0.99031734f, 0.959326f, 0.86438054f, 0.32776958f},
    {1.0f, 0.9997684f, 0.9974936f, 0.9944851f, 0.9803038f, 0.9541935f, 0.8751511f},
}};

// The segment [k, k + 1] of the anchor positions that holds x, and where in it x lies
// (0 exactly on anchor k, so anchor values come through unchanged).
template <std::size_t N>
constexpr void locate(const std::array<std::size_t, N>& positions, std::size_t x, std::size_t& k, double& t)
{
    k = 0;
    while (k + 1 < N && positions[k + 1] <= x)
        ++k;
    if (k + 1 == N || positions[k] == x) {
        t = 0.0;
        return;
    }
    t = static_cast<double>(x - positions[k]) / static_cast<double>(positions[k + 1] - positions[k]);
}

// The anchor row k at column c, linear between the anchor columns.
constexpr double alongAnchorRow(std::size_t k, std::size_t c)
{
    std::size_t j = 0;
    double t = 0.0;
    locate(anchorColumns, c, j, t);
    const double a = anchors[k][j];
    return t == 0.0 ? a : a + (static_cast<double>(anchors[k][j + 1]) - a) * t;
}

// Linear interpolation keeps both orders of the anchors: falling along each row and
// growing from row to row in each column. Rounding to float is monotonic as well.
// The anchor rows are widened to every column first, so each cell costs one step of
// interpolation: the whole table stays well inside every compiler's constant-evaluation
// budget (clang stops at about a million steps).
constexpr RoomSizeEnvelopeTable buildEnvelope()
{
    std::array<std::array<double, roomSizeEnvelopeColumns>, anchorRowCount> widened{};
    for (std::size_t k = 0; k < anchorRowCount; ++k)
        for (std::size_t c = 0; c < roomSizeEnvelopeColumns; ++c)
            widened[k][c] = alongAnchorRow(k, c);

    RoomSizeEnvelopeTable table{};
    for (std::size_t r = 0; r < roomSizeEnvelopeRows; ++r) {
        std::size_t k = 0;
        double t = 0.0;
        locate(anchorRows, r, k, t);
        const auto& low = widened[k];
        const auto& high = widened[t == 0.0 ? k : k + 1];
        auto& row = table[r];
        for (std::size_t c = 0; c < roomSizeEnvelopeColumns; ++c)
            row[c] = static_cast<float>(t == 0.0 ? low[c] : low[c] + (high[c] - low[c]) * t);
    }
    return table;
}

} // namespace

// Built by the compiler: no work and no order of initialisation at load time.
constinit const RoomSizeEnvelopeTable roomSizeEnvelope = buildEnvelope();

} // namespace halvox::velk
