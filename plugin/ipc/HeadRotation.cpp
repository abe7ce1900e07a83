/*
 * Shares a head-tracking matrix and an active flag between processes through one fixed-layout
 * object in shared memory. A writer copies the matrix in under a spin lock; a reader copies it out
 * under the same lock, checks it after letting go, and falls back on its last good copy if the
 * lock or the check fails. The active flag bypasses the lock, so a change of flag and a change of
 * matrix are not seen as one step.
 */
#include "plugin/ipc/HeadRotation.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace halvoxIPC {

static_assert(sizeof(HeadRotation::Data) == 72, "the shared object is 72 bytes");
static_assert(offsetof(HeadRotation::Data, active) == 0);
static_assert(offsetof(HeadRotation::Data, lock) == 4);
static_assert(offsetof(HeadRotation::Data, matrix) == 8);
static_assert(alignof(HeadRotation::Data) == 4);
// An atomic that is not lock-free may rely on a lock private to one process, which would not
// exclude the other process.
static_assert(std::atomic_ref<std::int32_t>::is_always_lock_free);

namespace {

void cpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

} // namespace

namespace detail {

bool isHeadRotation(const Matrix& m)
{
    for (float v : m)
        if (!std::isfinite(v))
            return false;
    // In double: squares of any finite float stay finite.
    const auto at = [&m](int r, int c) { return double(m[std::size_t(4 * r + c)]); };
    for (int r = 0; r < 3; ++r)
        for (int c = r; c < 3; ++c) {
            const double dot = at(r, 0) * at(c, 0) + at(r, 1) * at(c, 1) + at(r, 2) * at(c, 2);
            // The diagonal compares squared row lengths: a uniform scale of 1.001 gives about
            // 1.002 and is refused, while 1.0004 gives about 1.0008 and passes.
            if (std::abs(dot - (r == c ? 1.0 : 0.0)) > rotationTolerance)
                return false;
        }
    const double det = at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
                       at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
                       at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
    // The row products cannot tell a mirror from a rotation: diag(1, 1, -1) passes them, but its
    // determinant is -1.
    if (std::abs(det - 1.0) > 3.0 * rotationTolerance)
        return false;
    for (int r = 0; r < 4; ++r)
        if (std::abs(at(r, 3) - (r == 3 ? 1.0 : 0.0)) > rotationTolerance)
            return false;
    const double shift = std::sqrt(at(3, 0) * at(3, 0) + at(3, 1) * at(3, 1) + at(3, 2) * at(3, 2));
    return shift <= maxTranslationMetres;
}

} // namespace detail

Matrix identityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

namespace detail {

bool acquire(std::int32_t& lock, int maxPauses, PauseHook pause)
{
    std::atomic_ref<std::int32_t> word(lock);
    if (word.exchange(1, std::memory_order_acquire) == 0)
        return true;
    int spins = 1;
    long spent = 0;
    for (;;) {
        // Waiting only reads, so the cache line is not claimed for writing on each probe; the
        // exchange below decides who gets the lock.
        while (word.load(std::memory_order_relaxed) != 0) {
            if (maxPauses >= 0 && spent >= maxPauses)
                return false;
            if (pause != nullptr)
                pause(spins);
            for (int i = 0; i < spins; ++i)
                cpuPause();
            spent += spins;
            spins = spins >= 64 ? 64 : spins * 2;
        }
        if (word.exchange(1, std::memory_order_acquire) == 0)
            return true;
    }
}

// Release order pairs with the acquire exchange, so the next holder sees the whole matrix written
// before this.
void release(std::int32_t& lock) { std::atomic_ref<std::int32_t>(lock).exchange(0, std::memory_order_release); }

} // namespace detail

HeadRotation::HeadRotation(Data* d) : data(d)
{
    const Matrix id = identityMatrix();
    for (std::size_t i = 0; i < id.size(); ++i)
        lastGood[i].store(id[i], std::memory_order_relaxed);
}

bool HeadRotation::isActive() const
{
    return std::atomic_ref<std::uint8_t>(data->active).load(std::memory_order_relaxed) != 0;
}

Matrix HeadRotation::getMatrix() const
{
    // After a miss only one probe per read, so a stuck lock costs nothing more.
    const int budget = lockMissed.load(std::memory_order_relaxed) ? 0 : maxPausesPerRead;
    Matrix m;
    if (detail::acquire(data->lock, budget)) {
        std::memcpy(m.data(), data->matrix, sizeof(data->matrix));
        detail::release(data->lock);
        // Getting the lock restores the full budget for the next read, even if this matrix is then
        // rejected.
        lockMissed.store(false, std::memory_order_relaxed);
        if (detail::isHeadRotation(m)) {
            for (std::size_t i = 0; i < m.size(); ++i)
                lastGood[i].store(m[i], std::memory_order_relaxed);
            return m;
        }
    } else {
        lockMissed.store(true, std::memory_order_relaxed);
    }
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = lastGood[i].load(std::memory_order_relaxed);
    return m;
}

void HeadRotation::reset() { setMatrix(identityMatrix()); }

void HeadRotation::setMatrix(const Matrix& matrix)
{
    // A negative budget returns only once the lock is held, so the result needs no check.
    detail::acquire(data->lock, -1);
    std::memcpy(data->matrix, matrix.data(), sizeof(data->matrix));
    detail::release(data->lock);
}

void HeadRotation::setActive(bool active)
{
    std::atomic_ref<std::uint8_t>(data->active).exchange(active ? 1 : 0);
}

EmptyHeadRotation& EmptyHeadRotation::instance()
{
    static EmptyHeadRotation empty;
    return empty;
}

} // namespace halvoxIPC
