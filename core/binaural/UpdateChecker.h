#pragma once

#include <array>
#include <cstdint>

namespace halvox::velk {

class ISpatialParameterSetView;
class IExtraParameterSet;

// Tells the binaural processor whether its response pair must be rendered again.
class IUpdateChecker {
public:
    virtual ~IUpdateChecker() = default;
    virtual bool hasChanged() = 0;
};

// With direct-path checking off (performance mode off) every block counts as a change.
// With it on, only a change of what the rendered pair depends on does; the walls count
// only when wall checking is on (real-time auralization). The first call always reports
// a change.
class UpdateChecker : public IUpdateChecker {
public:
    // `clarity`, when given, is watched with the direct path: the direct renderer bakes the
    // Clarity amount into the pair, so a change of it alone must render again.
    UpdateChecker(const ISpatialParameterSetView& view, bool checkDirectPath, bool checkWalls,
                  const IExtraParameterSet* clarity = nullptr);

    bool hasChanged() override;

private:
    bool directPathChanged();

    const ISpatialParameterSetView& view;
    const IExtraParameterSet* clarity;
    std::array<float, 6> walls; // top, bottom, left, right, front, back

    float directGain, reflectionGain, reflectionLowPass, reflectionHighPass, directOcclusion, distanceGain;
    std::int32_t azimuth = 0, elevation = 0;
    float distance, clarityAmount;
    bool primed = false;

    const bool checkDirectPath;
    const bool checkWalls;
};

} // namespace halvox::velk
