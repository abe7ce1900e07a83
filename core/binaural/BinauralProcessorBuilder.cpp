/*
 * Derives the sizes of a binaural processor from a snapshot of the parameters and makes its parts
 * through two injected factories. responseLength is computed once in the constructor and then
 * feeds the buffer length, the partition count and the reflection renderer, so the three agree.
 * The create methods do not change the builder. Format, room type and mode are read from the
 * snapshot, while the renderers and the update checker are given view.
 */
#include "binaural/BinauralProcessorBuilder.h"

#include "data/IHrir.h"
#include "parameters/ParameterSet.h"
#include "reflections/IReflectionMechanic.h"

#include <algorithm>

namespace halvox::velk {

namespace {
constexpr std::uint64_t maxCrossFade = 64;
constexpr std::uint64_t ears = 2;

// The reflection window of a room at 44.1 kHz; the presets use the same families.
std::uint64_t baseLength(VirtualAcoustics::Type type, std::uint64_t blockSize)
{
    using V = VirtualAcoustics;
    // At 44.1 kHz the fixed windows last about 23, 46, 93 and 186 ms.
    switch (type) {
    case V::DirectSignal:
        return blockSize;
    case V::Car1:
    case V::Car2:
        return 1024;
    case V::ReflectionsOnly:
    case V::MediumRoom:
    case V::SmallRoom:
    case V::Office1:
    case V::SmallStudio:
    case V::MediumConferenceHall:
    case V::Cellar:
    case V::SmallLivingRoom:
    case V::Bathroom:
    case V::Restroom:
    case V::Booth:
        return 2048;
    case V::Office2:
    case V::EmptyRoom:
    case V::Staircase:
    case V::Corridor:
    case V::StudioRoom:
    case V::HeavyAmbience:
    case V::PlateAmbience:
    case V::MediumAmbience:
    case V::SmallAmbience:
    case V::DrumRoom1:
    case V::DrumRoom2:
    case V::PercussionPlate:
    case V::PercussionAmbience:
        return 4096;
    default:
        return 8192;
    }
}
} // namespace

// Takes the largest of three needs: the room's window at the actual rate, one whole block, and the
// direct filters with the tail ramp behind them.
std::uint64_t responseLengthFor(float sampleRate, std::uint64_t blockSize,
                                const IParameterSet::IReloadParameterSet& snapshot, std::uint64_t directLength)
{
    const std::uint64_t base =
        snapshot.isRealtimeAuralization() ? 8192 : baseLength(snapshot.getRoomType(), blockSize);
    // At 48 kHz 8192 becomes 8916, the fraction dropped. A DirectSignal block of 512 becomes 557,
    // which on its own already needs two partitions.
    const auto length = static_cast<std::uint64_t>(static_cast<float>(base) * (sampleRate / 44100.0f));
    const std::uint64_t direct = directLength > 0 ? directLength + responseTailRamp : 0;
    return std::max({length, blockSize, direct});
}

// The length is computed from the snapshot member, since s is already moved from; snapshot
// therefore has to be declared before responseLength in the class.
BinauralProcessorBuilder::BinauralProcessorBuilder(float fs, std::uint64_t b, const ISpatialParameterSetView& v,
                                                   const boost::any& clarity, const IHrir& set,
                                                   std::unique_ptr<IParameterSet::IReloadParameterSet> s,
                                                   std::unique_ptr<IBinauralComponentFactory> c,
                                                   std::unique_ptr<IConvolutionFactory> conv)
    : sampleRate(fs), blockSize(b), view(v), clarityHolder(clarity), hrir(set), snapshot(std::move(s)),
      components(std::move(c)), convolutionFactory(std::move(conv)),
      responseLength(responseLengthFor(fs, b, *snapshot, set.getHrirLength()))
{
}

// The second term wins when the direct part sets the response length and one HRIR is longer than
// the tail ramp plus a block.
std::uint64_t BinauralProcessorBuilder::getResponseBufferLength() const
{
    return std::max<std::uint64_t>(responseLength + blockSize, 2 * hrir.getHrirLength());
}

// The direct renderer comes first and is made in every case; whether reflections join it is
// settled by the snapshot, not by later parameter changes.
void BinauralProcessorBuilder::createRenderers(std::vector<std::unique_ptr<IInPlaceProcessor>>& out) const
{
    out.clear();
    std::unique_ptr<IInPlaceProcessor> direct;
    createDirectFilterRenderer(direct);
    out.push_back(std::move(direct));
    if (snapshot->areReflectionsActive()) {
        std::unique_ptr<IInPlaceProcessor> reflections;
        createReflectionRenderer(reflections);
        out.push_back(std::move(reflections));
    }
}

void BinauralProcessorBuilder::createUpdateChecker(std::unique_ptr<IUpdateChecker>& out) const
{
    // The Clarity amount shapes the direct pair of the binaural output only; watching it lets
    // the control act in performance mode, where nothing else would render it.
    const IExtraParameterSet* clarity = nullptr;
    // The pointer form of any_cast yields null when the holder has another type, instead of
    // throwing; the checker is then given no Clarity amount.
    if (snapshot->getOutputFormat().isBinaural())
        clarity = boost::any_cast<ExtraParameterSet>(&clarityHolder);
    components->createUpdateChecker(out, view, snapshot->isPerformanceMode(), snapshot->isRealtimeAuralization(),
                                    clarity);
}

void BinauralProcessorBuilder::createCrossFader(std::unique_ptr<ICrossFader>& out) const
{
    components->createCrossFader(out, ears, std::min(blockSize, maxCrossFade));
}

void BinauralProcessorBuilder::createConvolutions(std::vector<std::unique_ptr<IConvolution>>& out) const
{
    out.clear();
    // Enough partitions for the whole of L: the last one is partly zeros (or the response's
    // faint tail beyond L), never a cut direct sound.
    const std::uint64_t partitions = (responseLength + blockSize - 1) / blockSize;
    // The order matters: BinauralProcessor starts with 0 and 1 playing for the two ears and takes
    // 2 and 3 as their partners.
    for (std::uint64_t i = 0; i < 2 * ears; ++i) {
        std::unique_ptr<IConvolution> c;
        convolutionFactory->create(c, sampleRate, blockSize, partitions, hrir.getUpsamplingFactor());
        out.push_back(std::move(c));
    }
}

void BinauralProcessorBuilder::createReflectionRenderer(std::unique_ptr<IInPlaceProcessor>& out) const
{
    std::unique_ptr<IReflectionMechanic> mechanic;
    if (snapshot->isRealtimeAuralization())
        components->createRealtimeReflectionMechanic(mechanic, sampleRate, snapshot->getRoomType());
    else
        components->createReflectionMechanic(mechanic, sampleRate, snapshot->getRoomType());
    components->createReflectionRenderer(out, sampleRate, responseLength, snapshot->getOutputFormat().isStereo(),
                                         view, hrir, std::move(mechanic));
}

// No response length is passed, unlike for the reflections; getResponseBufferLength leaves room
// for what this renderer writes.
void BinauralProcessorBuilder::createDirectFilterRenderer(std::unique_ptr<IInPlaceProcessor>& out) const
{
    components->createDirectFilterRenderer(out, sampleRate, snapshot->getOutputFormat().isStereo(), view,
                                           clarityHolder, hrir);
}

} // namespace halvox::velk
