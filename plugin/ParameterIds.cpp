/*
 * Supplies the identifier texts of both editions: decimal numbers, taken from one shared table
 * that is filled on first use. Two stateless classes map each getter to a position in that table,
 * and the function at the end picks one by edition number. The two numberings agree only up to
 * position 7, so an identifier means nothing without its edition. A getter that Tesso lacks
 * throws, so a caller has to check the edition before asking for one of those.
 */
#include "plugin/ParameterIds.h"

#include <array>
#include <stdexcept>

namespace halvox {

namespace {

// Built once: dispatch compares against these on the audio thread, and a copy of a
// built juce::String only counts a reference where building one allocates.
const juce::String& idOf(int position)
{
    // A function-local static is initialised by the first call, and the language makes other
    // threads wait for that. Later calls only read the array.
    static const std::array<juce::String, 35> ids = [] {
        std::array<juce::String, 35> a;
        // The text is just the index in decimal, so the table holds "0" to "34".
        for (int i = 0; i < int(a.size()); ++i)
            a[std::size_t(i)] = juce::String(i);
        return a;
    }();
    // The index is not checked: position must lie in 0 to 34, which holds for the constants passed
    // below.
    return ids[std::size_t(position)];
}

// Being marked as never returning lets the getters below consist of this call alone, without a
// return statement. The exception is a std::logic_error because asking is a mistake of the caller,
// not a condition at run time.
[[noreturn]] void refuse() { throw std::logic_error("This feature is not supported for Halvox Tesso"); }

// Korvo: every parameter, identified by its position.
class ParameterIdsKorvo : public ParameterIds {
public:
    // The positions follow the declaration order in ParameterIds. Renumbering one changes which
    // parameter an identifier names, so an addition belongs at the end, together with a larger
    // array in idOf.
    juce::String getCoordinateSystemId() const override { return idOf(0); }
    juce::String getAzimuthId() const override { return idOf(1); }
    juce::String getElevationId() const override { return idOf(2); }
    juce::String getDistanceId() const override { return idOf(3); }
    juce::String getXId() const override { return idOf(4); }
    juce::String getYId() const override { return idOf(5); }
    juce::String getZId() const override { return idOf(6); }
    juce::String getDirectGainId() const override { return idOf(7); }
    juce::String getAzimuthScaleId() const override { return idOf(8); }
    juce::String getDistanceScaleId() const override { return idOf(9); }
    juce::String getOcclusionId() const override { return idOf(10); }
    juce::String getVirtualAcousticsId() const override { return idOf(11); }
    juce::String getRoomSizeId() const override { return idOf(12); }
    juce::String getReverbOnId() const override { return idOf(13); }
    juce::String getReverbGainId() const override { return idOf(14); }
    juce::String getReverbLowPassId() const override { return idOf(15); }
    juce::String getReverbHighPassId() const override { return idOf(16); }
    juce::String getReflectionOnId() const override { return idOf(17); }
    juce::String getReflectionGainId() const override { return idOf(18); }
    juce::String getReflectionLowPassId() const override { return idOf(19); }
    juce::String getReflectionHighPassId() const override { return idOf(20); }
    juce::String getRealTimeAuralizationId() const override { return idOf(21); }
    juce::String getTopWallId() const override { return idOf(22); }
    juce::String getBottomWallId() const override { return idOf(23); }
    juce::String getFrontWallId() const override { return idOf(24); }
    juce::String getBackWallId() const override { return idOf(25); }
    juce::String getLeftWallId() const override { return idOf(26); }
    juce::String getRightWallId() const override { return idOf(27); }
    juce::String getBypassId() const override { return idOf(28); }
    juce::String getBassBoostId() const override { return idOf(29); }
    juce::String getPerformanceModeId() const override { return idOf(30); }
    juce::String getStereoWidthId() const override { return idOf(31); }
    juce::String getMasterGainId() const override { return idOf(32); }
    juce::String getLfeGainId() const override { return idOf(33); }
    juce::String getClarityId() const override { return idOf(34); }
};

// Tesso: 22 of the 35, numbered in the same order; the others are refused.
class ParameterIdsTesso : public ParameterIds {
public:
    juce::String getCoordinateSystemId() const override { return idOf(0); }
    juce::String getAzimuthId() const override { return idOf(1); }
    juce::String getElevationId() const override { return idOf(2); }
    juce::String getDistanceId() const override { return idOf(3); }
    juce::String getXId() const override { return idOf(4); }
    juce::String getYId() const override { return idOf(5); }
    juce::String getZId() const override { return idOf(6); }
    juce::String getDirectGainId() const override { return idOf(7); }
    // ParameterDispatch compares identifiers one after another and so would run into this
    // exception; it tests the edition before each getter that is refused here.
    juce::String getAzimuthScaleId() const override { refuse(); }
    juce::String getDistanceScaleId() const override { refuse(); }
    juce::String getOcclusionId() const override { refuse(); }
    // From here on the numbers differ from Korvo's, because the three refused getters above take
    // no position: "8" is this parameter in Tesso but the azimuth scale in Korvo.
    juce::String getVirtualAcousticsId() const override { return idOf(8); }
    juce::String getRoomSizeId() const override { return idOf(9); }
    juce::String getReverbOnId() const override { return idOf(10); }
    juce::String getReverbGainId() const override { return idOf(11); }
    juce::String getReverbLowPassId() const override { return idOf(12); }
    juce::String getReverbHighPassId() const override { refuse(); }
    // One more refusal precedes this row, so the distance to Korvo grows from three to four: 13
    // here, 17 there.
    juce::String getReflectionOnId() const override { return idOf(13); }
    juce::String getReflectionGainId() const override { return idOf(14); }
    juce::String getReflectionLowPassId() const override { return idOf(15); }
    juce::String getReflectionHighPassId() const override { refuse(); }
    juce::String getRealTimeAuralizationId() const override { refuse(); }
    juce::String getTopWallId() const override { refuse(); }
    juce::String getBottomWallId() const override { refuse(); }
    juce::String getFrontWallId() const override { refuse(); }
    juce::String getBackWallId() const override { refuse(); }
    juce::String getLeftWallId() const override { refuse(); }
    juce::String getRightWallId() const override { refuse(); }
    // The refused high-pass, auralization and wall getters widen the gap to twelve, 16 here
    // against 28 in Korvo.
    juce::String getBypassId() const override { return idOf(16); }
    juce::String getBassBoostId() const override { return idOf(17); }
    juce::String getPerformanceModeId() const override { return idOf(18); }
    juce::String getStereoWidthId() const override { return idOf(19); }
    juce::String getMasterGainId() const override { return idOf(20); }
    juce::String getLfeGainId() const override { refuse(); }
    // The last position in use is 21; the table entries from 22 upwards are never handed out by
    // this class.
    juce::String getClarityId() const override { return idOf(21); }
};

} // namespace

// Both objects are built on the first call whatever the edition, and are shared by all callers.
// The pointer is never null and must not be deleted.
const ParameterIds* getParameterIdsForEdition(int edition)
{
    static const ParameterIdsKorvo korvo;
    static const ParameterIdsTesso tesso;
    if (edition == 1)
        return &tesso;
    return &korvo;
}

} // namespace halvox
