// A second, deliberately plain transcription of the number rules, used by
// the fuzzers as an oracle: strings instead of fixed buffers, powers built
// by the loop at every use, overflow detected by looking at the product.
// It is slow and raises whatever floating-point flags it likes; the
// fuzzers clear the flags before they call numtext.
#pragma once

#include "numtext/numtext.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <algorithm>

namespace fuzzref {

// Stopping at infinity means an exponent of a billion costs 309 products; zero or a negative `n`
// gives 1.
inline double power_of_ten(long long n) {
    double p = 1.0;
    for (long long k = 0; k < n && !std::isinf(p); ++k) p = p * 10.0;
    return p;
}

// Errors have a fixed precedence: separator conflicts, excess length and broken syntax first, then
// overflow, and trailing garbage last. So "1e999x" is overflow, while "1ex" is invalid.
inline numtext::parse_result parse(std::string_view raw, numtext::separators seps) {
    using numtext::errc;
    const numtext::parse_result invalid{0.0, errc::invalid};
    const numtext::parse_result overflow{0.0, errc::overflow};

    // Tested on the untrimmed text, so a blank thousands separator at either end is rejected too.
    if (seps.thousands != seps.decimal && raw.find(seps.thousands) != std::string_view::npos) return invalid;
    if (seps.decimal != '.' && raw.find('.') != std::string_view::npos) return invalid;
    std::string text(raw);
    // Only the first occurrence becomes the point. Replacing it before the trim protects a blank
    // separator: with a space as the decimal, " 5" becomes ".5".
    if (const auto at = text.find(seps.decimal); at != std::string::npos) text[at] = '.';
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front())) text.erase(0, 1);
    while (!text.empty() && blank(text.back())) text.pop_back();
    if (text.size() > 255) return invalid;

    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    bool minus = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    std::string mantissa;
    while (i < text.size() && digit(text[i])) mantissa += text[i++];
    // Counts the fraction digits joined to the mantissa, to correct the exponent later: "12.5e3"
    // gives 125 and n = 3 - 1 = 2, so 125 * 100.
    long long fraction_count = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && digit(text[i])) {
            mantissa += text[i++];
            ++fraction_count;
        }
    }
    if (mantissa.empty()) return invalid;
    long long exponent = 0;  // saturates far above any exponent that matters
    bool exponent_minus = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_minus = text[i++] == '-';
        if (i >= text.size() || !digit(text[i])) return invalid;
        while (i < text.size() && digit(text[i])) {
            // The cap prevents integer overflow, and at most 255 fraction digits cannot bring a
            // capped exponent back into range.
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000'000LL);
            ++i;
        }
    }
    const bool garbage = i != text.size();

    double value = 0.0;
    for (char c : mantissa) {
        value = value * 10.0;
        value = value + static_cast<double>(c - '0');
    }
    bool divide = exponent_minus;
    long long n = exponent_minus ? exponent + fraction_count : exponent - fraction_count;
    if (n < 0) {
        divide = true;
        n = -n;
    }
    // The product turns zero into -0.0, so "-0" keeps its sign.
    if (minus) value = value * -1.0;
    // An infinite power is refused even for a division or a zero value, so "1e-999" and "0e999"
    // are overflow, not zero.
    auto apply = [&](long long k) {
        const double p = power_of_ten(k);
        if (std::isinf(p)) return false;
        value = divide ? value / p : value * p;
        return !std::isinf(value);
    };
    // Two steps reach exponents whose power alone would be infinite: 1e-320 is divided by 10^306,
    // then by 10^14.
    if (n > 306) {
        if (!apply(306)) return overflow;
        n -= 306;
    }
    if (!apply(n)) return overflow;
    if (garbage) return invalid;
    return {value, errc::ok};
}

// Collects digits in `d`, with `e` as the decimal exponent of the place after the carry position
// and `r` as the digits still allowed out of ten. Layout, grouping and the removal of a needless
// minus follow.
inline std::string format(float input, int digits, numtext::separators seps) {
    int decimals = digits == -1 ? 2 : digits;
    if (decimals > 15) decimals = 15;
    if (decimals > 10) decimals = 10;
    if (decimals < 0) decimals = 0;

    double v = static_cast<double>(input);
    if (std::isnan(v)) return "Nan";
    if (std::isinf(v)) return v < 0 ? "-Inf" : "+Inf";
    const bool negative = std::signbit(v);
    v = std::fabs(v);

    const double c = std::bit_cast<double>(std::uint64_t{0x3E7FFFFFFFFF196A});
    // Both thresholds sit about 1.2e-7 low, so a value just under 1, such as 0.99999994, still
    // counts as an integer level.
    const double level_threshold = 1.0 - c;
    const double scaling_threshold = 0.1 - c;
    auto int_of = [](double y) { return std::trunc(y); };
    auto frac_of = [](double y) { return y - std::trunc(y); };

    // The leading zero is reserved for a carry: adding one to "0999" gives "1000".
    std::string d = "0";
    auto add_one = [&d] {
        for (std::size_t k = d.size(); k-- > 0;) {
            if (d[k] != '9') {
                ++d[k];
                return;
            }
            d[k] = '0';
        }
    };
    int e = 0;
    int r = 10;
    std::vector<double> q;  // q[0] is q1
    for (double level = v; level > level_threshold; level = level / 10.0) q.push_back(level);
    const int n = static_cast<int>(q.size());
    if (n >= 1) {
        e = n - 1;
        double k = 0.0;
        for (int j = n; j >= 1; --j) {
            // Each digit is a level less ten times the whole part of the level above. For 123:
            // 1.23 gives 1, 12.3 - 10 gives 2, 123 - 120 gives 3.
            d += static_cast<char>('0' + static_cast<int>(std::trunc(q[static_cast<std::size_t>(j - 1)] - k)));
            --r;
            k = int_of(q[static_cast<std::size_t>(j - 1)]) * 10.0;
            // When levels remain after ten digits, the next one rounds the last digit, and r = -1
            // shuts off the fraction code. Exactly ten levels leave r at 0, so the fraction still
            // rounds.
            if (r == 0 && j > 1) {
                r = -1;
                if (int_of(q[static_cast<std::size_t>(j - 2)] - k) >= 5.0) add_one();
                break;
            }
        }
    }
    if (v > level_threshold) v = frac_of(v);
    if (r > decimals) r = decimals;
    if (n == 0 && v != 0.0) {
        // Each leading zero uses up a decimal: 0.00123 with two decimals scales to 0.123, leaving
        // r = 0 and finally e = -3.
        while (v < scaling_threshold) {
            v = v * 10.0;
            --e;
            --r;
        }
        --e;
    }
    if (r >= 0) {
        const double h = 0.5 / power_of_ten(r);
        // For 2.996 with two decimals, 0.996 + 0.005 passes 1, so the carry goes into `d` and the
        // decimals become 00.
        if (v >= h) v = v + h;
        if (int_of(v) == 1.0) {
            add_one();
            v = frac_of(v);
        }
        for (int k = 0; k < r; ++k) {
            v = frac_of(v) * 10.0;
            d += static_cast<char>('0' + static_cast<int>(std::trunc(v)));
        }
    }
    if (d[0] == '0') {
        d.erase(0, 1);
    } else {
        ++e;
    }
    // A value just below a power of ten has an extra top level: 9.99999905 also yields
    // 0.999999905, so its digits start "09" unless a carry replaced the zero.
    if (n >= 1 && d.size() >= 2 && d[0] == '0') {
        d.erase(0, 1);
        --e;
    }
    auto d_at = [&d](int i) { return i < static_cast<int>(d.size()) ? d[static_cast<std::size_t>(i)] : '0'; };

    std::string text = negative ? "-" : "";
    if (e > 35) {
        text += d_at(0);
        text += '.';
        text += d.size() > 1 ? d.substr(1) : std::string();
        text += "E+" + std::to_string(e);
    } else if (e >= 0) {
        for (int i = 0; i <= e; ++i) text += d_at(i);
        if (decimals > 0) text += '.';
        for (int i = 0; i < decimals; ++i) text += d_at(e + 1 + i);
    } else {
        text += '0';
        std::string fraction = std::string(static_cast<std::size_t>(-e - 1), '0') + d;
        fraction.resize(static_cast<std::size_t>(decimals), '0');
        if (decimals > 0) text += '.' + fraction;
    }

    // From here on positions count from 1, as in the written rules.
    if (const auto at = text.find('.'); at != std::string::npos) text[at] = seps.decimal;
    // Searched anew because the separator may itself be a digit or the minus sign, and then occur
    // before the point.
    const auto decimal_at = text.find(seps.decimal);
    long p = decimal_at == std::string::npos ? static_cast<long>(text.size()) + 1 : static_cast<long>(decimal_at) + 1;
    // Working leftwards, an insertion does not shift the places still to come: "1234567.00" takes
    // separators at 5, then 2.
    for (p -= 3; p > 1; p -= 3) {
        if (text[static_cast<std::size_t>(p - 2)] != '-' && seps.thousands != '\0')
            text.insert(static_cast<std::size_t>(p - 1), 1, seps.thousands);
    }
    // Judged on the finished text: -0.001 with two decimals reads "-0.00" and loses its sign.
    // Separator bytes count as zeros.
    if (text.size() > 1 && text[0] == '-') {
        bool only_zeros = true;
        for (std::size_t i = 1; i < text.size(); ++i) {
            const char ch = text[i];
            only_zeros = only_zeros && (ch == '0' || ch == '+' || ch == 'E' || ch == seps.decimal || ch == seps.thousands);
        }
        if (only_zeros) text.erase(0, 1);
    }
    return text;
}

}  // namespace fuzzref
