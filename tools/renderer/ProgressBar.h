#pragma once

#include <cstdint>
#include <cstdio>

namespace halvox::render {

// A one-line progress bar redrawn in place on a terminal.
class ProgressBar {
public:
    ProgressBar(std::FILE* stream, double sampleRate) : stream(stream), sampleRate(sampleRate) {}
    ~ProgressBar() { finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(std::uint64_t done, std::uint64_t total);
    // Ends the line once something was drawn.
    void finish();

private:
    std::FILE* stream;
    double sampleRate;
    int lastPercent = -1;
    bool drawn = false;
};

} // namespace halvox::render
