#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace hvxdata {

// Room types 2 ... 47: the entry each reads from a room-response file of 60 entries, the gain
// the reverb applies to it and its length in frames at 48 kHz.
struct RoomResponseRow {
    int roomType;
    int entry;
    float gain;
    std::int32_t length48k;
};

inline constexpr RoomResponseRow roomResponseRows[] = {
    {2, 30, 0.0336f, 81533},         {3, 16, 0.011076f, 74340},      {4, 59, 0.00767f, 106317},
    {5, 60, 0.015f, 64691},          {6, 54, 0.0228f, 128903},       {7, 25, 0.01381f, 200302},
    {8, 26, 0.036f, 174114},         {9, 47, 0.00931f, 100320},      {10, 24, 0.0093f, 68147},
    {11, 17, 0.011f, 36750},         {12, 53, 0.0425f, 21590},       {13, 28, 0.02583f, 22020},
    {14, 57, 0.0287f, 32358},        {15, 56, 0.02867f, 27201},      {16, 55, 0.0237f, 40378},
    {17, 15, 0.05306f, 23147},       {18, 21, 0.00675f, 37572},      {19, 23, 0.01073f, 22268},
    {20, 58, 0.1227f, 47364},        {21, 27, 0.0424f, 51637},       {22, 18, 0.07f, 27312},
    {23, 51, 0.0572f, 36790},        {24, 20, 0.037648f, 4096},      {25, 52, 0.21612f, 4096},
    {26, 41, 0.0369081f, 12784},     {27, 19, 0.02736f, 30587},      {28, 22, 0.0418852f, 220245},
    {29, 29, 0.070597306f, 55656},   {30, 33, 0.051692557f, 23535},  {31, 42, 0.00977f, 70341},
    {32, 49, 0.034f, 104480},        {33, 34, 0.036f, 118587},       {34, 40, 0.0283f, 45106},
    {35, 32, 0.01185f, 29832},       {36, 43, 0.02831784f, 37391},   {37, 48, 0.02524f, 32018},
    {38, 38, 0.0097098f, 119211},    {39, 35, 0.007296088f, 120179}, {40, 44, 0.0182f, 128975},
    {41, 39, 0.05f, 90418},          {42, 36, 0.0233f, 86655},       {43, 46, 0.008208f, 71044},
    {44, 45, 0.03248f, 30312},       {45, 31, 0.042f, 80037},        {46, 37, 0.0177f, 126121},
    {47, 50, 0.0121f, 127377},
};

inline constexpr int roomResponseEntries = 60;
inline constexpr int directSignalEntry = 11; // room types 0 and 1, one frame

struct RoomFamily {
    int sampleRate;
    char digit; // of the file name "HVXdata51<digit>.dat"
};

inline constexpr RoomFamily roomFamilies[] = {{44100, '0'}, {48000, '1'}, {24000, '2'}};

// Frames of a 48 kHz length at a family rate, as the reverb computes them (single precision).
inline std::int64_t framesAtRate(std::int32_t length48k, int sampleRate)
{
    return static_cast<std::int64_t>(static_cast<float>(sampleRate) / 48000.0f * static_cast<float>(length48k));
}

// The energy per channel of gain x response: every room comes out equally loud.
inline constexpr double roomEnergyAfterGain = 0.1;

// One stereo room response: interleaved frames. Seeded noise, independent in the two channels,
// split into four bands that decay exponentially; below 1 kHz the decay reaches -60 dB at the
// last frame, higher bands die out sooner. A 5 ms rise opens it. Scaled so that gain x response
// carries roomEnergyAfterGain per channel.
std::vector<float> buildRoomResponse(int entry, float gain, std::int64_t frames, int sampleRate);

// The whole room-response file of a family: every entry's samples and their frame offsets.
// Entries that no room type reads (and entry 11) hold one silent frame.
struct RoomResponseFile {
    std::vector<std::int32_t> offsets; // in frames, one per entry 1 ... 60
    std::vector<float> samples;        // interleaved stereo frames
};

RoomResponseFile buildRoomResponseFile(int sampleRate,
                                       const std::function<void(std::size_t done, std::size_t total)>& progress = {});

} // namespace hvxdata
