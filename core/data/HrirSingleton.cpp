/*
 * Keeps the shared object in a function-local static, which C++ initialises once even under
 * concurrent calls.
 */
#include "data/HrirSingleton.h"

namespace halvox::velk {

HrirSingleton& HrirSingleton::instance(std::unique_ptr<IHrirReader> reader)
{
    static HrirSingleton singleton(std::move(reader));
    return singleton;
}

} // namespace halvox::velk
