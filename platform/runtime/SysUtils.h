// Text and number conversions of the platform's run-time library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

std::string IntToStr(std::int64_t value);

// Decimal, optional sign, surrounding blanks not allowed; "07" is 7. Anything else raises
// the platform's conversion error.
int StrToInt(std::string_view text);

// Compares with letter case ignored (ASCII letters; other bytes compare as they are).
// Returns <0, 0 or >0; 0 means equal.
int AnsiCompareText(std::string_view left, std::string_view right);

} // namespace kv
