#include "support/LockCounter.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int maxFrames = 32;

constinit thread_local bool counting = false;
constinit thread_local bool inside = false; // a lock taken while recording a stack
constinit thread_local std::uint64_t locks = 0;
constinit thread_local void* firstStack[maxFrames] = {};
constinit thread_local int firstStackFrames = 0;

void noteLock()
{
    if (!counting || inside)
        return;
    inside = true;
    if (locks++ == 0)
        firstStackFrames = backtrace(firstStack, maxFrames);
    inside = false;
}

// The next definition of a function: the C library's, or a sanitizer runtime's interceptor
// that forwards there. Resolved on first use (and at start-up, before threads exist).
template <typename F>
F next(std::atomic<void*>& slot, const char* name)
{
    void* f = slot.load(std::memory_order_acquire);
    if (f == nullptr) {
        f = dlsym(RTLD_NEXT, name);
        if (f == nullptr)
            std::abort();
        slot.store(f, std::memory_order_release);
    }
    return reinterpret_cast<F>(f);
}

#define HALVOX_NEXT(name) next<decltype(&::name)>(name##Next, #name)

std::atomic<void*> pthread_mutex_lockNext{nullptr};
std::atomic<void*> pthread_mutex_trylockNext{nullptr};
std::atomic<void*> pthread_mutex_timedlockNext{nullptr};
std::atomic<void*> pthread_mutex_clocklockNext{nullptr};
std::atomic<void*> pthread_rwlock_rdlockNext{nullptr};
std::atomic<void*> pthread_rwlock_tryrdlockNext{nullptr};
std::atomic<void*> pthread_rwlock_timedrdlockNext{nullptr};
std::atomic<void*> pthread_rwlock_clockrdlockNext{nullptr};
std::atomic<void*> pthread_rwlock_wrlockNext{nullptr};
std::atomic<void*> pthread_rwlock_trywrlockNext{nullptr};
std::atomic<void*> pthread_rwlock_timedwrlockNext{nullptr};
std::atomic<void*> pthread_rwlock_clockwrlockNext{nullptr};
std::atomic<void*> pthread_spin_lockNext{nullptr};
std::atomic<void*> pthread_spin_trylockNext{nullptr};

__attribute__((constructor)) void resolveAll()
{
    (void)HALVOX_NEXT(pthread_mutex_lock);
    (void)HALVOX_NEXT(pthread_mutex_trylock);
    (void)HALVOX_NEXT(pthread_mutex_timedlock);
    (void)HALVOX_NEXT(pthread_mutex_clocklock);
    (void)HALVOX_NEXT(pthread_rwlock_rdlock);
    (void)HALVOX_NEXT(pthread_rwlock_tryrdlock);
    (void)HALVOX_NEXT(pthread_rwlock_timedrdlock);
    (void)HALVOX_NEXT(pthread_rwlock_clockrdlock);
    (void)HALVOX_NEXT(pthread_rwlock_wrlock);
    (void)HALVOX_NEXT(pthread_rwlock_trywrlock);
    (void)HALVOX_NEXT(pthread_rwlock_timedwrlock);
    (void)HALVOX_NEXT(pthread_rwlock_clockwrlock);
    (void)HALVOX_NEXT(pthread_spin_lock);
    (void)HALVOX_NEXT(pthread_spin_trylock);
}

} // namespace

namespace halvox::test {

LockCounter::LockCounter()
{
    // The first backtrace loads the unwinder (which locks and allocates): not while counting.
    void* warm[2];
    (void)backtrace(warm, 2);
    locks = 0;
    firstStackFrames = 0;
    counting = true;
}

LockCounter::~LockCounter() { counting = false; }

std::uint64_t LockCounter::count() const { return locks; }

std::string LockCounter::firstLockStack() const
{
    std::string out;
    if (firstStackFrames <= 0)
        return out;
    // Its own work is not counted.
    const bool was = counting;
    counting = false;
    char** lines = backtrace_symbols(firstStack, firstStackFrames);
    if (lines == nullptr) {
        counting = was;
        return out;
    }
    for (int i = 0; i < firstStackFrames; ++i) {
        std::string line = lines[i];
        // "binary(mangled+0x12) [0x...]": the name demangled where there is one.
        const auto open = line.find('('), plus = line.find('+', open == std::string::npos ? 0 : open);
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            const std::string mangled = line.substr(open + 1, plus - open - 1);
            int status = 0;
            if (char* readable = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status)) {
                if (status == 0)
                    line = readable;
                std::free(readable);
            }
        }
        out += line;
        out += '\n';
    }
    std::free(lines);
    counting = was;
    return out;
}

} // namespace halvox::test

extern "C" {

int pthread_mutex_lock(pthread_mutex_t* m) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_mutex_lock)(m);
}

int pthread_mutex_trylock(pthread_mutex_t* m) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_mutex_trylock)(m);
}

int pthread_mutex_timedlock(pthread_mutex_t* m, const timespec* t) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_mutex_timedlock)(m, t);
}

int pthread_mutex_clocklock(pthread_mutex_t* m, clockid_t c, const timespec* t) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_mutex_clocklock)(m, c, t);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* l) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_rwlock_rdlock)(l);
}

int pthread_rwlock_tryrdlock(pthread_rwlock_t* l) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_rwlock_tryrdlock)(l);
}

int pthread_rwlock_timedrdlock(pthread_rwlock_t* l, const timespec* t) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_rwlock_timedrdlock)(l, t);
}

int pthread_rwlock_clockrdlock(pthread_rwlock_t* l, clockid_t c, const timespec* t) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_rwlock_clockrdlock)(l, c, t);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* l) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_rwlock_wrlock)(l);
}

int pthread_rwlock_trywrlock(pthread_rwlock_t* l) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_rwlock_trywrlock)(l);
}

int pthread_rwlock_timedwrlock(pthread_rwlock_t* l, const timespec* t) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_rwlock_timedwrlock)(l, t);
}

int pthread_rwlock_clockwrlock(pthread_rwlock_t* l, clockid_t c, const timespec* t) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_rwlock_clockwrlock)(l, c, t);
}

int pthread_spin_lock(pthread_spinlock_t* l) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_spin_lock)(l);
}

int pthread_spin_trylock(pthread_spinlock_t* l) noexcept
{
    noteLock();
    return HALVOX_NEXT(pthread_spin_trylock)(l);
}

} // extern "C"
