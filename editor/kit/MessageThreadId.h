#pragma once

#include <thread>

namespace halvox {

// Tells the message thread from any other without a lock. JUCE's own check
// (MessageManager::isThisTheMessageThread) locks a mutex that the message thread takes as
// well, so the audio thread could wait behind it. The id is taken when the object is made:
// made on the message thread, it names that thread; made elsewhere, it names none, and
// every caller counts as another thread.
class MessageThreadId {
public:
    MessageThreadId();

    // Any thread: compares two thread ids, no lock, no allocation.
    bool isCurrentThread() const noexcept { return std::this_thread::get_id() == id; }

private:
    std::thread::id id;
};

} // namespace halvox
