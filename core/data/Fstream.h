#pragma once

#include <cstdint>
#include <fstream>
#include <ios>
#include <string>

namespace halvox::velk::file {

// A binary input stream over a UTF-8 path; the interface lets tests hand the WAV reader
// streams of their own.
class Ifstream {
public:
    virtual ~Ifstream() = default;
    virtual void open(const std::string& path, std::ios_base::openmode mode) = 0;
    virtual void close() = 0;
    virtual bool good() const = 0;
    virtual bool is_open() const = 0;
    virtual void seekg(std::int64_t offset, std::ios_base::seekdir direction) = 0;
    virtual void seekg(std::int64_t position) = 0;
    virtual void read(char* buffer, std::int64_t count) = 0;
    virtual std::int64_t tellg() = 0;
};

class fstream : public Ifstream {
public:
    // The path is UTF-8; it goes to the system through std::filesystem::path, which hands
    // Windows its UTF-16 form, so non-ASCII folder names open everywhere.
    void open(const std::string& path, std::ios_base::openmode mode) override;
    void close() override;
    bool good() const override;
    bool is_open() const override;
    void seekg(std::int64_t offset, std::ios_base::seekdir direction) override;
    void seekg(std::int64_t position) override;
    void read(char* buffer, std::int64_t count) override;
    std::int64_t tellg() override;

private:
    std::fstream stream;
};

} // namespace halvox::velk::file
