#pragma once

#include "data/Hrir.h"

#include <memory>

namespace halvox::velk {

// The one HRIR set of the loaded module, shared by every plug-in instance. Created by the
// first call of instance(), from that call's reader; later calls discard theirs.
class HrirSingleton : public IHrir {
public:
    static HrirSingleton& instance(std::unique_ptr<IHrirReader> reader);

    void load(int sampleRate, const std::string& dataFolder) override { hrir.load(sampleRate, dataFolder); }
    int getUpsamplingFactor() const override { return hrir.getUpsamplingFactor(); }
    std::size_t getHrirLength() const override { return hrir.getHrirLength(); }
    void getHrir(MultichannelBuffer& out, int azimuth, int elevation) const override
    {
        hrir.getHrir(out, azimuth, elevation);
    }
    std::shared_ptr<const IHrir> loadSet(int sampleRate, const std::string& dataFolder) override
    {
        return hrir.loadSet(sampleRate, dataFolder);
    }

private:
    explicit HrirSingleton(std::unique_ptr<IHrirReader> reader) : hrir(std::move(reader)) {}

    Hrir hrir;
};

} // namespace halvox::velk
