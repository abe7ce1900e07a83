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
static_assert(std::atomic_ref<std::int32_t>::is_always_lock_free);

namespace {

void cpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

bool isFinite(const Matrix& m)
{
    for (float v : m)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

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
        lockMissed.store(false, std::memory_order_relaxed);
        if (!isFinite(m))
            m = identityMatrix();
        for (std::size_t i = 0; i < m.size(); ++i)
            lastGood[i].store(m[i], std::memory_order_relaxed);
        return m;
    }
    lockMissed.store(true, std::memory_order_relaxed);
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = lastGood[i].load(std::memory_order_relaxed);
    return m;
}

void HeadRotation::reset() { setMatrix(identityMatrix()); }

void HeadRotation::setMatrix(const Matrix& matrix)
{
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
