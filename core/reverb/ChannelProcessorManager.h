#pragma once

#include "engine/Processors.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace halvox::velk {

// Runs its processors in order over one channel, each after its updater has brought it up
// to date (for a filter: its frequency from the parameter view).
template <typename Processor>
class ChannelProcessorManager : public IChannelProcessor {
public:
    using Updater = std::function<void(Processor&)>;

    void addProcessor(std::unique_ptr<Processor> processor, Updater updater)
    {
        entries.push_back({std::move(processor), std::move(updater)});
    }

    // An entry without an updater throws std::bad_function_call.
    void process(ChannelView channel) override
    {
        for (auto& entry : entries) {
            entry.updater(*entry.processor);
            entry.processor->process(channel);
        }
    }

private:
    struct Entry {
        std::unique_ptr<Processor> processor;
        Updater updater;
    };
    std::vector<Entry> entries;
};

} // namespace halvox::velk
