#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvox::velk {

// Reads one entry of a multi-entry response file: a 2-byte lead, numEntries 32-bit frame
// offsets, then interleaved stereo float frames.
class IFileReader {
public:
    virtual ~IFileReader() = default;
    // Fills out with count floats of entry (1-based) and returns it. A read that runs past
    // the end of the file leaves the rest zero. Throws WavNotReadableException when the file
    // cannot be opened or read, or the entry does not lie inside it.
    virtual std::vector<float>& read(std::vector<float>& out, const std::string& path, std::uint64_t count,
                                     int numEntries, int entry) const = 0;
};

class FileReader : public IFileReader {
public:
    std::vector<float>& read(std::vector<float>& out, const std::string& path, std::uint64_t count, int numEntries,
                             int entry) const override;
};

} // namespace halvox::velk
