#pragma once

#include <filesystem>
#include <string>

namespace halvox::velk::file {

// The system path of a UTF-8 text (UTF-16 on Windows, the bytes themselves elsewhere).
// Throws what std::filesystem throws for text that is not valid UTF-8.
inline std::filesystem::path utf8Path(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace halvox::velk::file
