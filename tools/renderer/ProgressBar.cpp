/*
 * Draws a text bar that overwrites its own line, and only when the whole percentage changes, so
 * frequent calls cost little. The drawn flag lets finish run twice, once by hand and once from the
 * destructor, with a single line break.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <string>

namespace halvox::render {

void ProgressBar::update(std::uint64_t done, std::uint64_t total)
{
    // An empty job counts as complete, which avoids dividing by zero. Capping done at total keeps
    // the bar within its width.
    const int percent = total == 0 ? 100 : static_cast<int>(100 * std::min(done, total) / total);
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    constexpr int width = 40;
    // 37 percent fills 37 * 40 / 100 = 14 cells.
    const int filled = percent * width / 100;
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
        std::string(static_cast<std::size_t>(width - filled), '.');
    std::fprintf(stream, "\r[%s] %3d%%  %.1f of %.1f s", bar.c_str(), percent,
                 static_cast<double>(done) / sampleRate, static_cast<double>(total) / sampleRate);
    std::fflush(stream);
    drawn = true;
}

void ProgressBar::finish()
{
    if (!drawn)
        return;
    std::fprintf(stream, "\n");
    std::fflush(stream);
    drawn = false;
}

} // namespace halvox::render
