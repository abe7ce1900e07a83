#pragma once

#include "data/HrirReader.h"
#include "data/IHrir.h"
#include "data/IrFile.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace halvox::velk {

// The responses of one sample rate, complete and never changed after construction.
// Response i occupies 2 * length values from 2 * length * i: first the data file's channel 1,
// then its channel 0. The 73 x 37 grid has column c for azimuth 5c - 180 and row r for
// elevation 5r - 90.
class HrirSet : public IHrir, public std::enable_shared_from_this<HrirSet> {
public:
    static constexpr std::size_t numResponses = 2522;
    static constexpr std::size_t responseListSize = 5329;
    static constexpr int gridColumns = 73;
    static constexpr int gridRows = 37;

    // samples: the interleaved stereo responses in file order, at the requested rate.
    // Throws NotEnoughSpaceForHRTFsException when the grid would need more responses than
    // the list holds, WavChunckSizeShortException when samples is too short.
    HrirSet(int sampleRate, const IIrFile& file, std::vector<float> samples);

    // A set holds one rate: loading that rate does nothing, any other throws std::logic_error.
    void load(int sampleRate, const std::string& dataFolder) override;
    int getUpsamplingFactor() const override { return upsamplingFactor; }
    std::size_t getHrirLength() const override { return length; }
    void getHrir(MultichannelBuffer& out, int azimuth, int elevation) const override;
    std::shared_ptr<const IHrir> loadSet(int sampleRate, const std::string& dataFolder) override;

    int getSampleRate() const { return rate; }

private:
    int rate;
    std::size_t length;
    int upsamplingFactor;
    std::vector<float> store;
    std::array<const float*, responseListSize> responses{};
    std::array<std::array<const float*, gridRows>, gridColumns> grid{};
};

// The HRIR set that engines load for their sample rate. Every load builds a complete new
// HrirSet aside and installs it only when all checks have passed; a failed load leaves the
// previous set as it was. Installed sets are immutable and kept for the life of this object,
// so a reload at another rate never changes or frees memory that an engine still reads.
class Hrir : public IHrir {
public:
    explicit Hrir(std::unique_ptr<IHrirReader> reader);

    void load(int sampleRate, const std::string& dataFolder) override;
    int getUpsamplingFactor() const override;
    std::size_t getHrirLength() const override;
    // Reads the set installed last, without a lock.
    void getHrir(MultichannelBuffer& out, int azimuth, int elevation) const override;
    std::shared_ptr<const IHrir> loadSet(int sampleRate, const std::string& dataFolder) override;

private:
    std::shared_ptr<const HrirSet> loadLocked(int sampleRate, const std::string& dataFolder);

    std::unique_ptr<IHrirReader> reader;
    std::mutex mutex;
    int loadedRate = 0;
    std::map<int, std::shared_ptr<const HrirSet>> sets;
    std::atomic<const HrirSet*> current{nullptr};
};

} // namespace halvox::velk
