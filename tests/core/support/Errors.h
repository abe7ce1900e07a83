#pragma once

#include <stdexcept>
#include <string>

namespace halvox::test {

// The message of the std::out_of_range that f throws.
template <typename F>
std::string messageOf(F&& f)
{
    try {
        f();
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "no std::out_of_range";
}

} // namespace halvox::test
