// libFuzzer target: coefficient texts under any pair of separators, read
// by numtext and by the yardstick, which shares no code with numtext; the
// two must agree.
//
// Input layout: byte 0 picks the separators (0: '.' and ',', 1: ',' and
// '.', 2: both equal to byte 1, 3: decimal byte 1 and thousands byte 2);
// the remaining bytes are the text.

#include "fuzz_check.h"
#include "numtext/numtext.h"
#include "numtext/yardstick/yardstick.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct parse_input {
    numtext::separators seps;
    std::string_view text;
};

bool split(const std::uint8_t* data, std::size_t size, parse_input& out) {
    if (size < 1) return false;
    const auto* bytes = reinterpret_cast<const char*>(data);
    switch (data[0] % 4) {
        case 0: out = {{'.', ','}, {bytes + 1, size - 1}}; return true;
        case 1: out = {{',', '.'}, {bytes + 1, size - 1}}; return true;
        case 2:
            if (size < 2) return false;
            out = {{bytes[1], bytes[1]}, {bytes + 2, size - 2}};
            return true;
        default:
            if (size < 3) return false;
            out = {{bytes[1], bytes[2]}, {bytes + 3, size - 3}};
            return true;
    }
}

std::size_t trimmed_length(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
    return end - begin;
}

// A byte of 128 or more besides the first decimal separator, which may be
// such a byte itself. So every UTF-8 character outside ASCII, two bytes or
// more, leaves at least one.
bool has_high_byte(std::string_view text, char decimal) {
    const std::size_t point = text.find(decimal);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != point && static_cast<unsigned char>(text[i]) >= 128) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parse_input in{};
    if (!split(data, size, in)) return 0;
    const std::string_view text = in.text;
    using numtext::errc;

    const numtext::parse_result expected = numtext_yardstick::parse(text, in.seps);

    std::feclearexcept(FE_ALL_EXCEPT);
    const numtext::parse_result got = numtext::parse_coefficient(text, in.seps);
    FUZZ_CHECK(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) == 0);

    FUZZ_CHECK(got.ec == errc::ok || got.ec == errc::invalid || got.ec == errc::overflow);
    FUZZ_CHECK(got.ec == expected.ec);
    FUZZ_CHECK(std::bit_cast<std::uint64_t>(got.value) == std::bit_cast<std::uint64_t>(expected.value));

    if (got.ec == errc::ok) {
        FUZZ_CHECK(std::isfinite(got.value));
        FUZZ_CHECK(trimmed_length(text) <= 255);
        FUZZ_CHECK(!has_high_byte(text, in.seps.decimal));
        if (in.seps.thousands != in.seps.decimal) FUZZ_CHECK(text.find(in.seps.thousands) == std::string_view::npos);

        std::feclearexcept(FE_ALL_EXCEPT);
        const numtext::narrow_result narrowed = numtext::narrow_to_float(got.value);
        FUZZ_CHECK(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) == 0);
        FUZZ_CHECK(narrowed.ec == errc::ok || narrowed.ec == errc::overflow);
        if (narrowed.ec == errc::ok) {
            FUZZ_CHECK(std::isfinite(narrowed.value));
            // Nearest float, ties to even: the cast does exactly that when
            // the magnitude is below the overflow bound.
            FUZZ_CHECK(std::fabs(got.value) < 0x1.ffffffp127);
            FUZZ_CHECK(std::bit_cast<std::uint32_t>(narrowed.value) ==
                       std::bit_cast<std::uint32_t>(static_cast<float>(got.value)));
        } else {
            FUZZ_CHECK(narrowed.value == 0.0f);
            FUZZ_CHECK(std::fabs(got.value) >= 0x1.ffffffp127);
        }
    } else {
        FUZZ_CHECK(std::bit_cast<std::uint64_t>(got.value) == 0);
    }

    const std::string message = numtext::invalid_float_message(text);
    FUZZ_CHECK(message == "\"" + std::string(text) + "\" is an invalid float");
    return 0;
}
