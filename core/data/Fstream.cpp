/*
 * Forwards the stream interface to a std::fstream, converting offsets and counts to the library's
 * types. Failures show up through good(), not as exceptions from open.
 */
#include "data/Fstream.h"

#include "data/Utf8Path.h"

namespace halvox::velk::file {

void fstream::open(const std::string& path, std::ios_base::openmode mode)
{
    try {
        stream.open(utf8Path(path), mode);
    } catch (const std::exception&) {
        // utf8Path may throw on malformed text; setting failbit makes that look like any other
        // failed open.
        stream.setstate(std::ios_base::failbit);
    }
}

void fstream::close()
{
    // Closing a std::fstream that is not open sets failbit, which would turn good() false.
    if (stream.is_open())
        stream.close();
}

bool fstream::good() const { return stream.good(); }

bool fstream::is_open() const { return stream.is_open(); }

void fstream::seekg(std::int64_t offset, std::ios_base::seekdir direction)
{
    stream.seekg(static_cast<std::streamoff>(offset), direction);
}

void fstream::seekg(std::int64_t position) { stream.seekg(static_cast<std::streamoff>(position)); }

void fstream::read(char* buffer, std::int64_t count) { stream.read(buffer, static_cast<std::streamsize>(count)); }

std::int64_t fstream::tellg() { return static_cast<std::int64_t>(stream.tellg()); }

} // namespace halvox::velk::file
