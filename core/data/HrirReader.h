#pragma once

#include "data/IrFile.h"
#include "data/Wav.h"

#include <functional>
#include <memory>
#include <vector>

namespace halvox::velk {

class IHrirReader {
public:
    virtual ~IHrirReader() = default;
    // Reads the HRIR data file that file describes into samples, interleaved, already
    // upsampled to the requested rate. samples is left untouched when the file fails a check.
    virtual void read(const IIrFile& file, std::vector<float>& samples) = 0;
};

// (samples, file rate, requested rate, channels), in place.
using UpsamplingHook = std::function<void(std::vector<float>&, int, int, int)>;

// Spreads the frames held in the first 1/f of samples (f = requested / file rate) to every
// f-th frame and zeroes the frames between them. Does nothing unless the requested rate is
// above the file rate.
void upsampleByZeroInsertion(std::vector<float>& samples, int fileRate, int requestedRate, int channels);

class HrirReader : public IHrirReader {
public:
    HrirReader(std::unique_ptr<file::IWavFactory> wavFactory, UpsamplingHook upsample);

    void read(const IIrFile& file, std::vector<float>& samples) override;

private:
    std::unique_ptr<file::IWavFactory> wavFactory;
    UpsamplingHook upsample;
};

} // namespace halvox::velk
