/*
 * Picks a room type's entry, gain and length from a table, reads its interleaved stereo samples
 * and spaces them out for higher sample rates. The table lookup feeds both the frame count and the
 * load, so the two agree on the length. The gain is stored at load time and applied only when fill
 * splits the samples into two channel buffers, which means load has to come first.
 */
#include "reverb/ReverbImpulseResponse.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace halvox::velk {

namespace {

// The length counts stereo frames at 48 kHz and is rescaled for files of another rate.
struct Row {
    int entry;
    float gain;
    std::int32_t length48k;
};

// Room types 2 to 47 in order.
constexpr std::array<Row, 46> rows{{
    {30, 0.0336f, 81533},        {16, 0.011076f, 74340},      {59, 0.00767f, 106317},
    {60, 0.015f, 64691},         {54, 0.0228f, 128903},       {25, 0.01381f, 200302},
    {26, 0.036f, 174114},        {47, 0.00931f, 100320},      {24, 0.0093f, 68147},
    {17, 0.011f, 36750},         {53, 0.0425f, 21590},        {28, 0.02583f, 22020},
    {57, 0.0287f, 32358},        {56, 0.02867f, 27201},       {55, 0.0237f, 40378},
    {15, 0.05306f, 23147},       {21, 0.00675f, 37572},       {23, 0.01073f, 22268},
    {58, 0.1227f, 47364},        {27, 0.0424f, 51637},        {18, 0.07f, 27312},
    {51, 0.0572f, 36790},        {20, 0.037648f, 4096},       {52, 0.21612f, 4096},
    {41, 0.0369081f, 12784},     {19, 0.02736f, 30587},       {22, 0.0418852f, 220245},
    {29, 0.070597306f, 55656},   {33, 0.051692557f, 23535},   {42, 0.00977f, 70341},
    {49, 0.034f, 104480},        {34, 0.036f, 118587},        {40, 0.0283f, 45106},
    {32, 0.01185f, 29832},       {43, 0.02831784f, 37391},    {48, 0.02524f, 32018},
    {38, 0.0097098f, 119211},    {35, 0.007296088f, 120179},  {44, 0.0182f, 128975},
    {39, 0.05f, 90418},          {36, 0.0233f, 86655},        {46, 0.008208f, 71044},
    {45, 0.03248f, 30312},       {31, 0.042f, 80037},         {37, 0.0177f, 126121},
    {50, 0.0121f, 127377},
}};

// Shared by the two room types that have no row in the table; their response is a single frame at
// whatever rate.
constexpr int placeholderEntry = 11;
constexpr float placeholderGain = 0.0135f;

} // namespace

ReverbResponseEntry reverbResponseEntryFor(VirtualAcoustics::Type roomType)
{
    const auto type = static_cast<std::int32_t>(roomType);
    if (type == VirtualAcoustics::DirectSignal || type == VirtualAcoustics::ReflectionsOnly)
        return {placeholderEntry, placeholderGain, 1, false};
    // The row index is the distance from the first tabled type, so this check is what keeps the
    // lookup inside the array.
    if (type < VirtualAcoustics::ConcertHall1 || type > VirtualAcoustics::StringPlate)
        return {};
    const Row& row = rows[static_cast<std::size_t>(type - VirtualAcoustics::ConcertHall1)];
    return {row.entry, row.gain, row.length48k, true};
}

std::uint64_t reverbResponseFramesAt(VirtualAcoustics::Type roomType, std::int32_t fileSampleRate)
{
    const ReverbResponseEntry e = reverbResponseEntryFor(roomType);
    if (!e.scaledByRate)
        return static_cast<std::uint64_t>(e.length48k);
    // In single precision, as the data files were cut.
    const float frames = static_cast<float>(fileSampleRate) / 48000.0f * static_cast<float>(e.length48k);
    // The fraction is cut off: 4096 frames at 44100 Hz become 3763.2 and thus 3763. A file rate of
    // 0 or less yields 0 frames, which also avoids converting a negative float to an unsigned
    // number.
    return frames > 0.0f ? static_cast<std::uint64_t>(frames) : 0;
}

void ReverbImpulseResponse::load(double sampleRate, std::int32_t fileSampleRate, VirtualAcoustics::Type roomType,
                                 const std::string& path)
{
    const ReverbResponseEntry e = reverbResponseEntryFor(roomType);
    const std::uint64_t frames = reverbResponseFramesAt(roomType, fileSampleRate);
    // Two samples are requested per frame, left then right.
    reader.read(samples, path, 2 * frames, reverbResponseEntries, e.entry);
    samples.resize(2 * frames, 0.0f); // a reader that hands back less counts as silence
    gain = e.gain;

    // Rates of 2 or 4 times the file's rate: zero stuffing, no interpolation. Frame j moves to
    // j x q, from the last down so that nothing is overwritten before it has moved.
    const auto rate = static_cast<std::int64_t>(std::trunc(sampleRate));
    // Returning here for a file rate of 0 also protects the division below.
    if (fileSampleRate <= 0 || rate <= fileSampleRate)
        return;
    const auto q = static_cast<std::uint64_t>(rate / fileSampleRate);
    samples.resize(q * samples.size(), 0.0f);
    // With 3 frames and q = 2, frame 2 moves to 4 and then frame 1 to 2. Frame 0 is already in
    // place, so the loop ends before it; clearing its old position would erase it. With 0 frames
    // the first test fails and the body does not run.
    for (std::uint64_t j = frames; j-- > 1;) {
        samples[2 * j * q] = samples[2 * j];
        samples[2 * j * q + 1] = samples[2 * j + 1];
        samples[2 * j] = 0.0f;
        samples[2 * j + 1] = 0.0f;
    }
}

void ReverbImpulseResponse::fill(MultichannelBuffer& buffer) const { fill(buffer, 0, getNumFrames()); }

void ReverbImpulseResponse::fill(MultichannelBuffer& buffer, std::uint64_t firstFrame, std::uint64_t endFrame) const
{
    const auto frames = getNumFrames();
    // The buffer must have room for the whole response even when only a part is asked for;
    // otherwise nothing is written.
    if (buffer.getNumChannels() < 2 || buffer.getNumFrames() < frames)
        return;
    float* left = buffer.getChannel(0);
    float* right = buffer.getChannel(1);
    // Frames past the end of the response are left as they were, so the caller has to silence
    // them, as ReverbFilter does.
    for (std::uint64_t j = firstFrame; j < std::min(endFrame, frames); ++j) {
        left[j] = gain * samples[2 * j];
        right[j] = gain * samples[2 * j + 1];
    }
}

} // namespace halvox::velk
