#pragma once

#include <stdexcept>

namespace halvox::velk {

// Every failure of the data-file layer has its own class and a fixed message, so the
// processor and the editor can tell the user what is wrong without parsing text.

class SampleRateNotSupportedException : public std::runtime_error {
public:
    SampleRateNotSupportedException()
        : std::runtime_error("Sample rate not supported; supported rates are 24000, 44100, 48000, "
                             "88200, 96000, 176400 and 192000 Hz")
    {
    }
};

class SampleRateFileNotFoundException : public std::runtime_error {
public:
    SampleRateFileNotFoundException() : std::runtime_error("Data files not found for the given sample rate") {}
};

class WavNotReadableException : public std::runtime_error {
public:
    WavNotReadableException() : std::runtime_error("Wave file not readable") {}
};

class WavBitWrongException : public std::runtime_error {
public:
    WavBitWrongException() : std::runtime_error("Wave file not 32 or 16 Bit") {}
};

class NumberOfChannelsMismatchException : public std::runtime_error {
public:
    NumberOfChannelsMismatchException() : std::runtime_error("The data file has wrong number of channels") {}
};

class SamplerateMismatchException : public std::runtime_error {
public:
    SamplerateMismatchException() : std::runtime_error("Loaded Wave file Samplerate does not match expected!") {}
};

class WavChunckSizeShortException : public std::runtime_error {
public:
    WavChunckSizeShortException() : std::runtime_error("Wave file is too short for frames!") {}
};

class NotEnoughSpaceForHRTFsException : public std::runtime_error {
public:
    NotEnoughSpaceForHRTFsException() : std::runtime_error("Not Enough space for HRTFs") {}
};

} // namespace halvox::velk
