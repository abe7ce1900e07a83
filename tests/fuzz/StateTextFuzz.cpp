// libFuzzer target: the checks and readers a saved state passes before the plug-in uses it.
#include "plugin/StateText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = halvox::binaryXmlText(data, int(size > 0x7fffffff ? 0x7fffffff : size));
    // The bytes as a text of their own too, without the framing.
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    for (const auto& candidate : {text.value_or(std::string_view()), raw}) {
        if (std::isinf(halvox::readStateNumber(candidate)))
            std::abort(); // a state's number is finite or NaN, never infinite
        const auto element = halvox::readStateElement(candidate);
        if (!element)
            continue;
        if (element->attributes.size() > halvox::maxStateAttributes)
            std::abort();
        for (const auto& attribute : element->attributes) {
            if (!halvox::isValidUtf8(attribute.value))
                std::abort(); // decoded entities must stay valid UTF-8
            const double v = halvox::readStateNumber(attribute.value);
            const bool plain = halvox::isPlainNumber(attribute.value);
            if (std::isinf(v) || (plain && !std::isfinite(v)))
                std::abort();
            (void)halvox::readStateInteger(attribute.value);
        }
    }
    return 0;
}
