#include "editor/kit/MessageThreadId.h"

#include <juce_events/juce_events.h>

namespace halvox {

// JUCE's check locks, but only here, once, on the thread that makes the object.
MessageThreadId::MessageThreadId()
    : id(juce::MessageManager::existsAndIsCurrentThread() ? std::this_thread::get_id() : std::thread::id())
{
}

} // namespace halvox
