/*
 * Asks JUCE which host is running and, when the process-wide atomic override is set, replaces just
 * the type in the fresh result before returning it.
 */
#include "plugin/HostType.h"

#include <atomic>

namespace halvox {

namespace {
constexpr int noOverride = -1;
std::atomic<int> hostOverride{noOverride};
} // namespace

juce::PluginHostType getPluginHostType()
{
    juce::PluginHostType host;
    if (const int forced = hostOverride.load(); forced != noOverride)
        host.type = static_cast<juce::PluginHostType::HostType>(forced);
    return host;
}

void setPluginHostTypeOverride(std::optional<juce::PluginHostType::HostType> host)
{
    hostOverride.store(host ? int(*host) : noOverride);
}

} // namespace halvox
