#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace halvoxIPC {

// The segment and the object that a head tracker publishes and the plug-in reads.
inline constexpr const char* segmentName = "HalvoxSharedMemory";
inline constexpr const char* objectName = "HeadRotation";
inline constexpr std::size_t segmentSize = 65536;

// 4x4 rotation, row-major: element (r, c) at index 4r + c.
using Matrix = std::array<float, 16>;

Matrix identityMatrix();

class IHeadRotationClient {
public:
    virtual ~IHeadRotationClient() = default;
    virtual bool isActive() const = 0;
    virtual Matrix getMatrix() const = 0;
};

class IHeadRotationServer {
public:
    virtual ~IHeadRotationServer() = default;
    virtual void reset() = 0;
    virtual void setMatrix(const Matrix& matrix) = 0;
    virtual void setActive(bool active) = 0;
};

// Reader and writer over one object in a mapped segment; owns neither.
class HeadRotation : public IHeadRotationClient, public IHeadRotationServer {
public:
    // The shared object, exactly as both processes lay it out.
    struct Data {
        std::uint8_t active = 0;
        std::uint8_t reserved[3] = {0, 0, 0};
        std::int32_t lock = 0; // 0 free, 1 held
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    };

    // A reader waits at most this many pause instructions for the lock in one read. A
    // publisher that died holding the lock must not stall the audio thread.
    static constexpr int maxPausesPerRead = 4096;

    explicit HeadRotation(Data* data);

    bool isActive() const override;
    // The published matrix. When the lock cannot be had in time, the last matrix this
    // reader returned; after such a miss, reads only probe the lock until it is free
    // again. A matrix that is no head rotation (detail::isHeadRotation: NaN, infinity,
    // a scaled or skewed matrix, a reflection, a far translation) is not taken either: the
    // last good one stays, the identity until the first good one.
    Matrix getMatrix() const override;

    void reset() override;
    void setMatrix(const Matrix& matrix) override;
    void setActive(bool active) override;

private:
    Data* data;
    mutable std::array<std::atomic<float>, 16> lastGood;
    mutable std::atomic<bool> lockMissed{false};
};

// The reader of a client that found no publisher: never active, always the identity.
class EmptyHeadRotation : public IHeadRotationClient {
public:
    static EmptyHeadRotation& instance();

    bool isActive() const override { return false; }
    Matrix getMatrix() const override { return identityMatrix(); }
};

namespace detail {
// Whether a published matrix is a rotation the renderers can use: every entry finite, the
// upper 3x3 orthonormal and of determinant +1 within rotationTolerance, the last column
// (0, 0, 0, 1), the translation in the last row no longer than maxTranslationMetres (the
// furthest a source can be placed).
inline constexpr double rotationTolerance = 1e-3;
inline constexpr double maxTranslationMetres = 30.0;
bool isHeadRotation(const Matrix& m);

// The lock protocol: exchange 1 in; while held, pause 1, 2, 4 ... 64, 64 ... times between
// probes. Gives up once maxPauses pauses were spent (a negative budget never gives up).
// pause is called with the number of pauses of each wait.
using PauseHook = void (*)(int pauses);
bool acquire(std::int32_t& lock, int maxPauses, PauseHook pause = nullptr);
void release(std::int32_t& lock);
} // namespace detail

} // namespace halvoxIPC
