/*
 * Loads one response from a packed file by looking up its frame offset in the table at the front,
 * then decoding the floats found there. The public method wraps the whole lookup so that callers
 * meet a single exception type.
 */
#include "data/FileReader.h"

#include "data/DataFileExceptions.h"
#include "data/LittleEndian.h"
#include "data/Utf8Path.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace halvox::velk {

namespace {

std::vector<float> readEntry(const std::string& path, std::uint64_t count, int numEntries, int entry)
{
    std::ifstream file(file::utf8Path(path), std::ios_base::in | std::ios_base::binary);
    if (!file.is_open())
        throw WavNotReadableException();
    // Tested after the open and before the entry check: a missing file still throws, but a zero
    // count accepts any entry number.
    if (count == 0)
        return {};
    if (numEntries < 1 || entry < 1 || entry > numEntries)
        throw WavNotReadableException();

    file.seekg(0, std::ios_base::end);
    const std::int64_t fileSize = static_cast<std::int64_t>(file.tellg());

    std::array<unsigned char, 4> b{};
    // Entry 1 has its offset at byte 2, entry 3 at byte 10.
    file.seekg(2 + 4 * static_cast<std::int64_t>(entry - 1));
    file.read(reinterpret_cast<char*>(b.data()), 4);
    if (!file.good())
        throw WavNotReadableException();
    const auto offset = static_cast<std::int32_t>(file::littleEndian32(b.data()));

    // An offset that points before the sample area or beyond the file is a damaged file,
    // not a short entry: report it instead of handing back silence.
    const std::int64_t start = 4 * static_cast<std::int64_t>(numEntries) + 2 + 8 * static_cast<std::int64_t>(offset);
    // A frame is 8 bytes, so 10 entries and offset 5 give start 40 + 2 + 40 = 82.
    if (offset < 0 || start >= fileSize)
        throw WavNotReadableException();

    std::vector<float> samples(count, 0.0f);
    const std::int64_t wanted = static_cast<std::int64_t>(count) * 4;
    // Cut to whole floats: with 16 bytes wanted and 10 left, 8 are read and the last two samples
    // stay zero.
    const std::int64_t present = std::min(wanted, fileSize - start) / 4 * 4;
    std::vector<unsigned char> raw(static_cast<std::size_t>(present));
    file.seekg(start);
    file.read(reinterpret_cast<char*>(raw.data()), present);
    if (!file.good())
        throw WavNotReadableException();
    for (std::size_t i = 0; i < raw.size() / 4; ++i) {
        const std::uint32_t v = file::littleEndian32(raw.data() + 4 * i);
        std::memcpy(&samples[i], &v, sizeof(float));
    }
    return samples;
}

} // namespace

std::vector<float>& FileReader::read(std::vector<float>& out, const std::string& path, std::uint64_t count,
                                     int numEntries, int entry) const
{
    try {
        // The assignment happens only after readEntry has returned, so a failure leaves out
        // unchanged.
        out = readEntry(path, count, numEntries, entry);
    } catch (const std::exception&) {
        throw WavNotReadableException();
    }
    return out;
}

} // namespace halvox::velk
