#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halvox::velk {

// The description of one data file for one requested sample rate.
class IIrFile {
public:
    virtual ~IIrFile() = default;
    virtual std::string getPath() const = 0;
    virtual bool isUpsampled() const = 0;
    virtual int getFileSampleRate() const = 0;
    virtual std::uint64_t getLength() const = 0;
    virtual std::uint64_t getNumEntries() const = 0;
    virtual double getSampleRate() const = 0;
};

class DiskFile : public IIrFile {
public:
    DiskFile(std::uint64_t numEntries, std::string path, bool upsampled, std::int32_t fileSampleRate,
             std::uint64_t length, double sampleRate);

    std::string getPath() const override { return path; }
    bool isUpsampled() const override { return upsampled; }
    int getFileSampleRate() const override { return fileSampleRate; }
    std::uint64_t getLength() const override { return length; }
    std::uint64_t getNumEntries() const override { return numEntries; }
    double getSampleRate() const override { return sampleRate; }

private:
    std::uint64_t numEntries;
    std::string path;
    bool upsampled;
    std::int32_t fileSampleRate;
    std::uint64_t length;
    double sampleRate;
};

class IIrFileFactory {
public:
    virtual ~IIrFileFactory() = default;
    // Describes the file of the rate's family: folder + baseName + digit + ".dat".
    // Throws SampleRateNotSupportedException for a rate outside the seven supported ones.
    virtual std::unique_ptr<IIrFile>& create(std::unique_ptr<IIrFile>& out, double sampleRate,
                                             const std::string& baseName, const std::string& folder) const = 0;
};

// Maps a sample rate to its family's data file. The rate is truncated first, so 44100.7
// counts as 44100.
class IrFileFactory : public IIrFileFactory {
public:
    IrFileFactory();

    std::unique_ptr<IIrFile>& create(std::unique_ptr<IIrFile>& out, double sampleRate, const std::string& baseName,
                                     const std::string& folder) const override;

    // The rates create serves, ascending: the plug-in runs at these and no others.
    static std::vector<double> supportedSampleRates();

    static constexpr std::uint64_t numHrirs = 2522;

private:
    std::string digit24k;
    std::string digit44k;
    std::string digit48k;
    std::string extension;
    std::array<std::uint64_t, 7> lengths;
};

} // namespace halvox::velk
