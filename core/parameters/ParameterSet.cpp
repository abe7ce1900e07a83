/*
 * Wires structural parameters to reload requests and takes snapshots of the structural values. A
 * subscribed parameter that reports a change ends in notifyReload, which tells the reload
 * listeners; they can then call createReloadParameterSet to read the new state.
 */
#include "parameters/ParameterSet.h"

namespace halvox::velk {

ParameterSet::ReloadParameterSet::ReloadParameterSet(bool reverb, bool reflections, bool realtime, bool performance,
                                                     VirtualAcoustics::Type room, std::unique_ptr<OutputFormat> format,
                                                     int sel, hpc::CompensationFilters::PhaseResponseType phase)
    : reverbOn(reverb), reflectionsOn(reflections), realtimeAuralization(realtime), performanceMode(performance),
      roomType(room), outputFormat(std::move(format)), selection(sel), phaseResponseType(phase)
{
}

bool ParameterSet::ReloadParameterSet::isReverbActive() const
{
    // Room types 0 and 1 have no reverb whatever the switch says. The unsigned cast would make a
    // negative value count as active.
    return reverbOn && static_cast<std::uint32_t>(roomType) > 1u;
}

bool ParameterSet::ReloadParameterSet::areReflectionsActive() const
{
    return reflectionsOn && roomType != VirtualAcoustics::DirectSignal;
}

ParameterSet::ParameterSet()
{
    // Parameters that are not subscribed here, such as distance or master gain, change without a
    // reload request.
    reverbOn.addListener(this);
    reflectionsOn.addListener(this);
    performanceMode.addListener(this);
    realtimeAuralization.addListener(this);
    roomType.addListener(this);
    outputFormat.addListener(this);
    hpcSelection.addListener(this);
}

void ParameterSet::notifyReload()
{
    reloadListeners.call([](ReloadListener& l) { l.onReloadRequired(); });
}

void ParameterSet::createReloadParameterSet(std::unique_ptr<IReloadParameterSet>& out) const
{
    const auto phase = phaseResponseType.get();
    const int sel = hpcSelection.get();
    // The snapshot gets an OutputFormat of its own, so the reference it hands out does not depend
    // on this object.
    auto format = std::make_unique<OutputFormat>(outputFormat.get());
    const auto room = roomType.get();
    const bool performance = performanceMode.get();
    const bool realtime = realtimeAuralization.get();
    const bool reflections = reflectionsOn.get();
    const bool reverb = reverbOn.get();
    out = std::make_unique<ReloadParameterSet>(reverb, reflections, realtime, performance, room, std::move(format), sel,
                                               phase);
}

} // namespace halvox::velk
