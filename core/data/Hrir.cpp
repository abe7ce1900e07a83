/*
 * Turns the flat response file into a direction grid and shares the finished sets between engines.
 * The constructor of a set reorders the samples and points each grid cell at its response, so a
 * lookup is only clamping, indexing and copying. The loading class builds sets under a mutex,
 * caches them by rate and publishes the newest through an atomic pointer that the lock-free
 * getters read.
 */
#include "data/Hrir.h"

#include "data/DataFileExceptions.h"

#include <algorithm>
#include <stdexcept>

namespace halvox::velk {

namespace {
constexpr int ringSize = 35; // elevations -85 ... +85 of one azimuth column
constexpr int zeroColumn = 36;
} // namespace

HrirSet::HrirSet(int sampleRate, const IIrFile& file, std::vector<float> samples)
    : rate(sampleRate),
      length(static_cast<std::size_t>(file.getLength())),
      upsamplingFactor(file.isUpsampled() ? sampleRate / file.getFileSampleRate() : 1),
      store(std::move(samples))
{
    const std::size_t count = static_cast<std::size_t>(file.getNumEntries());
    // Checked before the loop below writes to the fixed-size responses array.
    if (count > responseListSize)
        throw NotEnoughSpaceForHRTFsException();
    if (store.size() < count * 2 * length)
        throw WavChunckSizeShortException();

    // [frames interleaved] -> [channel 1][channel 0], one response at a time.
    std::vector<float> scratch(2 * length);
    // With length 2, the values a0 b0 a1 b1 become b0 b1 a0 a1. The scratch copy is needed because
    // writing straight into r would overwrite values not yet read.
    for (std::size_t i = 0; i < count; ++i) {
        float* r = store.data() + 2 * length * i;
        for (std::size_t n = 0; n < length; ++n) {
            scratch[n] = r[2 * n + 1];
            scratch[length + n] = r[2 * n];
        }
        std::copy(scratch.begin(), scratch.end(), r);
        // These pointers, and the grid built from them, aim into store, so store must never
        // reallocate after this.
        responses[i] = r;
    }

    std::size_t next = 0;
    // Hands out responses strictly in file order, so the sequence of calls below is the file
    // layout. It takes 1 + 35 + 1 + 35 * 35 + 36 * 35 = 2522 responses; a file with fewer entries
    // throws here.
    auto take = [&]() {
        if (next >= count)
            throw NotEnoughSpaceForHRTFsException();
        return responses[next++];
    };
    const float* bottom = take();
    for (int r = 1; r <= ringSize; ++r)
        grid[zeroColumn][r] = take();
    const float* top = take();
    auto fillColumn = [&](int c) {
        for (int r = 1; r <= ringSize; ++r)
            grid[c][r] = take();
    };
    // Azimuths -5 down to -175.
    for (int c = zeroColumn - 1; c >= 1; --c)
        fillColumn(c);
    // Azimuths 180 down to 5.
    for (int c = gridColumns - 1; c > zeroColumn; --c)
        fillColumn(c);
    // -180 and 180 degrees are the same direction and the file holds it once, so column 0 shares
    // the pointers of column 72, which must be filled by now.
    grid[0] = grid[gridColumns - 1];
    // Straight down and straight up have no azimuth, so all columns share one response for each.
    for (auto& column : grid) {
        column[0] = bottom;
        column[gridRows - 1] = top;
    }
}

void HrirSet::load(int sampleRate, const std::string&)
{
    if (sampleRate != rate)
        throw std::logic_error("An installed HRIR set holds one sample rate only");
}

std::shared_ptr<const IHrir> HrirSet::loadSet(int sampleRate, const std::string& dataFolder)
{
    load(sampleRate, dataFolder);
    // Needs a set owned by a shared_ptr, as loadLocked creates it; otherwise this throws
    // std::bad_weak_ptr.
    return shared_from_this();
}

void HrirSet::getHrir(MultichannelBuffer& out, int azimuth, int elevation) const
{
    const int a = std::min(std::max(azimuth, -180), 180) + 180;
    const int e = std::min(std::max(elevation, -90), 90) + 90;
    // The division rounds down to the grid: azimuth 7 gives 187 / 5 = 37, the 5-degree column, and
    // elevation -3 gives 87 / 5 = 17, the -5-degree row.
    const float* response = grid[static_cast<std::size_t>(a / 5)][static_cast<std::size_t>(e / 5)];
    std::copy(response, response + length, out.getChannel(0));
    std::copy(response + length, response + 2 * length, out.getChannel(1));
}

Hrir::Hrir(std::unique_ptr<IHrirReader> r) : reader(std::move(r)) {}

// The caller must hold mutex, which guards sets, loadedRate and the reader. Sets are keyed by rate
// alone, so dataFolder matters only the first time a rate is loaded.
std::shared_ptr<const HrirSet> Hrir::loadLocked(int sampleRate, const std::string& dataFolder)
{
    // Rate 0 is "nothing loaded yet", never a rate that counts as loaded.
    if (loadedRate != 0 && sampleRate == loadedRate)
        return sets.at(sampleRate);

    // A rate loaded before comes back as it was: its set may still be read by engines, and
    // re-reading it would only duplicate memory.
    std::shared_ptr<const HrirSet> set;
    if (auto it = sets.find(sampleRate); it != sets.end()) {
        set = it->second;
    } else {
        std::unique_ptr<IIrFile> file;
        IrFileFactory().create(file, static_cast<double>(sampleRate), "/HVXdata12", dataFolder);
        std::vector<float> samples;
        reader->read(*file, samples);
        set = std::make_shared<const HrirSet>(sampleRate, *file, std::move(samples));
        // The map owns the set before its raw pointer is published, which keeps current valid for
        // the life of this object.
        sets.emplace(sampleRate, set);
    }
    // Pairs with the acquire loads in the getters: whoever sees the pointer also sees the fully
    // built set.
    current.store(set.get(), std::memory_order_release);
    loadedRate = sampleRate;
    return set;
}

void Hrir::load(int sampleRate, const std::string& dataFolder)
{
    std::lock_guard<std::mutex> lock(mutex);
    loadLocked(sampleRate, dataFolder);
}

std::shared_ptr<const IHrir> Hrir::loadSet(int sampleRate, const std::string& dataFolder)
{
    std::lock_guard<std::mutex> lock(mutex);
    return loadLocked(sampleRate, dataFolder);
}

int Hrir::getUpsamplingFactor() const
{
    const HrirSet* set = current.load(std::memory_order_acquire);
    return set ? set->getUpsamplingFactor() : 1;
}

std::size_t Hrir::getHrirLength() const
{
    const HrirSet* set = current.load(std::memory_order_acquire);
    return set ? set->getHrirLength() : 0;
}

void Hrir::getHrir(MultichannelBuffer& out, int azimuth, int elevation) const
{
    // Before the first load out is left as it was.
    if (const HrirSet* set = current.load(std::memory_order_acquire))
        set->getHrir(out, azimuth, elevation);
}

} // namespace halvox::velk
