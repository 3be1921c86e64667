// IntToStr, StrToInt and AnsiCompareText of the platform's run-time library.
#include "platform/runtime/SysUtils.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace kv {

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

// Takes the sign off first, reads the rest as an unsigned magnitude and checks that against the
// limit for its sign.
int StrToInt(std::string_view text)
{
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // from_chars alone would accept a sign of its own and stop at the first non-digit.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is refused.
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<int>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<int>::max());
    // The empty test comes first because front() needs a character. A second sign ("+-5"), a value
    // beyond 64 bits, and leftover text ("12a", "7 ") all end here.
    if (digits.empty() || digits.front() == '+' || digits.front() == '-' || error != std::errc()
        || end != digits.data() + digits.size() || magnitude > limit)
        throw Exception(FormatText(Texts::InvalidInteger, {text}), "StrToInt");
    // Negated in 64 bits, since the magnitude 2147483648 does not fit an int.
    return negative ? int(-std::int64_t(magnitude)) : int(magnitude);
}

namespace {
unsigned char FoldCase(char c)
{
    // Unsigned, so that bytes of 0x80 and up sort after ASCII and not as negative numbers.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}
} // namespace

int AnsiCompareText(std::string_view left, std::string_view right)
{
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int difference = int(FoldCase(left[i])) - int(FoldCase(right[i]));
        if (difference != 0)
            return difference;
    }
    if (left.size() == right.size())
        return 0;
    // With the common part equal, the shorter text comes first: "ab" is before "ABC".
    return left.size() < right.size() ? -1 : 1;
}

} // namespace kv
