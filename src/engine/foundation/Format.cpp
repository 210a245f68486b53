#include "engine/foundation/Format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace Tessel {
namespace {

// The texts of the runtime whose formatting scripts and logs were written against.
constexpr const char* BAD_FORMAT = "Input string was not in a correct format.";
constexpr const char* BAD_INDEX =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
constexpr const char* BAD_SPECIFIER = "Format specifier was invalid.";

// Placeholder indexes and widths beyond this are refused, so that no format string can ask for a
// huge allocation.
constexpr int MAX_INDEX_OR_WIDTH = 1000000;
constexpr int MAX_PRECISION = 99;

/// A number as decimal digits: the integer part without leading zeros ("" for zero) and exactly
/// the requested count of fraction digits.
struct Decimal {
    bool negative = false;
    std::string whole;
    std::string fraction;

    bool IsZero() const { return whole.empty() && fraction.find_first_not_of('0') == std::string::npos; }
};

/// Adds one unit in the last place of whole + fraction.
void RoundUp(Decimal& d) {
    for (auto i = d.fraction.size(); i-- > 0;) {
        if (d.fraction[i] != '9') {
            ++d.fraction[i];
            return;
        }
        d.fraction[i] = '0';
    }
    for (auto i = d.whole.size(); i-- > 0;) {
        if (d.whole[i] != '9') {
            ++d.whole[i];
            return;
        }
        d.whole[i] = '0';
    }
    d.whole.insert(d.whole.begin(), '1');
}

/// The exact binary value rounded to `decimals` places, halves away from zero. Works on the exact
/// decimal expansion, so 2.5 rounds to 3 but 1.005 (just below in binary) to 1.00.
Decimal ToDecimal(double value, int decimals) {
    Decimal d;
    d.negative = std::signbit(value);
    double magnitude = std::abs(value);
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    // A double is an integer times 2^(exponent - 53): that many fraction digits make it exact.
    int exact = std::clamp(53 - exponent, 0, 1100);
    int precision = std::max(decimals + 1, exact);
    std::array<char, 1500> buffer{};
    auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed, precision);
    std::string_view text(buffer.data(), result.ptr - buffer.data());
    auto point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    d.whole = std::string(whole);
    d.fraction = std::string(fraction.substr(0, decimals));
    d.fraction.resize(decimals, '0');
    if (static_cast<int>(fraction.size()) > decimals && fraction[decimals] >= '5') RoundUp(d);
    return d;
}

Decimal ToDecimal(std::uint64_t magnitude, bool negative, int decimals) {
    Decimal d;
    d.negative = negative;
    if (magnitude != 0) d.whole = std::to_string(magnitude);
    d.fraction.assign(decimals, '0');
    return d;
}

std::string Grouped(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

/// Fixed notation; a result that rounds to zero loses its sign ("-0.001" with F2 is "0.00").
std::string FixedText(const Decimal& d, bool groups) {
    std::string whole = d.whole.empty() ? "0" : d.whole;
    std::string out = d.negative && !d.IsZero() ? "-" : "";
    out += groups ? Grouped(whole) : whole;
    if (!d.fraction.empty()) out += "." + d.fraction;
    return out;
}

/// The shortest text that reads back as the same value: plain digits while the decimal exponent
/// is modest, otherwise "1.5E+20" / "1E-05".
template <class F>
std::string Shortest(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    std::array<char, 64> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    std::string_view text(buffer.data(), result.ptr - buffer.data());
    bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    auto e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());

    const int plainDigits = std::is_same_v<F, float> ? 7 : 15;
    int pointAt = exponent + 1;  // digits before the decimal point
    std::string out = negative ? "-" : "";
    if (pointAt > std::max(static_cast<int>(digits.size()), plainDigits) || pointAt < -3) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += fmt::format("E{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
    } else if (pointAt <= 0) {
        out += "0." + std::string(-pointAt, '0') + digits;
    } else if (pointAt >= static_cast<int>(digits.size())) {
        out += digits + std::string(pointAt - digits.size(), '0');
    } else {
        out += digits.substr(0, pointAt) + "." + digits.substr(pointAt);
    }
    return out;
}

/// A number that may be formatted: an integer (with its sign apart) or a floating value.
struct Number {
    bool isInteger = true;
    bool negative = false;
    std::uint64_t magnitude = 0;
    double real = 0;  // exact for a float too
    bool single = false;

    Decimal Round(int decimals) const {
        return isInteger ? ToDecimal(magnitude, negative, decimals) : ToDecimal(real, decimals);
    }
    bool Finite() const { return isInteger || std::isfinite(real); }
    std::string NonFinite() const { return std::isnan(real) ? "NaN" : real > 0 ? "Infinity" : "-Infinity"; }
};

/// "F2" is a standard format: one letter and at most two digits. Anything else is a custom pattern.
bool ParseStandard(std::string_view spec, char& letter, int& precision) {
    if (spec.empty() || !std::isalpha(static_cast<unsigned char>(spec[0]))) return false;
    auto digits = spec.substr(1);
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    if (digits.size() > 2) throw FormatError(BAD_SPECIFIER);
    letter = spec[0];
    precision = digits.empty() ? -1 : std::atoi(std::string(digits).c_str());
    return true;
}

/// A custom pattern of '0' (a digit always shown), '#' (a digit shown when significant), '.', ','
/// (group separators when between digit places), '%' (times 100), quoted or escaped literals, and
/// any other character as itself.
std::string FormatCustom(const Number& n, std::string_view pattern) {
    if (!n.Finite()) return n.NonFinite();
    struct Piece {
        char kind;  // '0', '#', '.', ',', '%' or 'L' for literal text
        std::string text;
    };
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '\'' || c == '"') {
            auto end = pattern.find(c, i + 1);
            if (end == std::string_view::npos) throw FormatError(BAD_FORMAT);
            pieces.push_back({'L', std::string(pattern.substr(i + 1, end - i - 1))});
            i = end;
        } else if (c == '\\') {
            if (++i < pattern.size()) pieces.push_back({'L', std::string(1, pattern[i])});
        } else if (c == '0' || c == '#' || c == '.' || c == ',' || c == '%') {
            pieces.push_back({c, {}});
        } else {
            pieces.push_back({'L', std::string(1, c)});
        }
    }
    // Only the first '.' is the decimal point; later ones are literal.
    std::size_t point = pieces.size();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].kind == '.') {
            if (point == pieces.size()) {
                point = i;
            } else {
                pieces[i] = {'L', "."};
            }
        }
    }
    int wholePlaces = 0, minWhole = 0, fractionPlaces = 0, minFraction = 0, percents = 0;
    bool groups = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        char k = pieces[i].kind;
        if (k == '%') ++percents;
        bool digit = k == '0' || k == '#';
        if (i > point) {
            if (digit) ++fractionPlaces;
            if (k == '0') minFraction = fractionPlaces;
        } else if (digit) {
            // Places from the first '0' before the point on are always shown.
            if (k == '0' && minWhole == 0) minWhole = -1 - wholePlaces;
            ++wholePlaces;
        } else if (k == ',' && wholePlaces > 0) {
            // A separator counts only with digit places on both sides of it.
            for (std::size_t j = i + 1; j < point; ++j)
                if (pieces[j].kind == '0' || pieces[j].kind == '#') groups = true;
        }
    }
    if (minWhole < 0) minWhole = wholePlaces + minWhole + 1;

    Number scaled = n;
    for (int i = 0; i < percents; ++i) {
        if (scaled.isInteger && scaled.magnitude <= std::numeric_limits<std::uint64_t>::max() / 100) {
            scaled.magnitude *= 100;
            continue;
        }
        if (scaled.isInteger) scaled.real = (scaled.negative ? -1.0 : 1.0) * static_cast<double>(scaled.magnitude);
        scaled.isInteger = false;
        scaled.real *= 100;
    }
    Decimal d = scaled.Round(fractionPlaces);
    std::string whole = d.whole;
    if (static_cast<int>(whole.size()) < minWhole) whole.insert(0, minWhole - whole.size(), '0');
    std::string fraction = d.fraction;
    while (static_cast<int>(fraction.size()) > minFraction && fraction.back() == '0') fraction.pop_back();

    std::string out = d.negative && !d.IsZero() ? "-" : "";
    // Digit places are filled from the right: digits beyond the places go out at the first place,
    // and places beyond the digits show nothing.
    const int offset = static_cast<int>(whole.size()) - wholePlaces;
    int next = 0;
    auto emitWholeUpTo = [&](int last) {
        for (; next <= last; ++next) {
            out += whole[next];
            int left = static_cast<int>(whole.size()) - 1 - next;
            if (groups && left > 0 && left % 3 == 0) out += ',';
        }
    };
    int wholePlace = 0, fractionPlace = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        bool digit = p.kind == '0' || p.kind == '#';
        if (i < point && digit) {
            emitWholeUpTo(offset + wholePlace++);
        } else if (i == point) {
            if (wholePlaces == 0) emitWholeUpTo(static_cast<int>(whole.size()) - 1);
            if (!fraction.empty()) out += '.';
        } else if (digit) {
            if (fractionPlace < static_cast<int>(fraction.size())) out += fraction[fractionPlace];
            ++fractionPlace;
        } else if (p.kind == 'L') {
            out += p.text;
        } else if (p.kind == '%') {
            out += '%';
        }
    }
    return out;
}

std::string FormatNumber(const Number& n, std::string_view spec) {
    char letter = 0;
    int precision = -1;
    if (!ParseStandard(spec, letter, precision)) return FormatCustom(n, spec);
    if (precision > MAX_PRECISION) throw FormatError(BAD_SPECIFIER);
    switch (letter) {
        case 'G':
        case 'g':
        case 'R':
        case 'r':
            if (precision > 0 && !(letter == 'R' || letter == 'r')) break;
            if (n.isInteger) return (n.negative ? "-" : "") + std::to_string(n.magnitude);
            return n.single ? Shortest(static_cast<float>(n.real)) : Shortest(n.real);
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            if (!n.Finite()) return n.NonFinite();
            return FixedText(n.Round(precision < 0 ? 2 : precision), letter == 'N' || letter == 'n');
        case 'P':
        case 'p': {
            if (!n.Finite()) return n.NonFinite();
            return FormatCustom(n, "#,##0." + std::string(precision < 0 ? 2 : precision, '0') + " %");
        }
        case 'D':
        case 'd': {
            if (!n.isInteger) throw FormatError(BAD_SPECIFIER);
            std::string digits = std::to_string(n.magnitude);
            if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
            return (n.negative ? "-" : "") + digits;
        }
        case 'X':
        case 'x': {
            if (!n.isInteger) throw FormatError(BAD_SPECIFIER);
            // Negative values show their two's complement.
            std::uint64_t bits = n.negative ? ~n.magnitude + 1 : n.magnitude;
            std::string digits = letter == 'X' ? fmt::format("{:X}", bits) : fmt::format("{:x}", bits);
            if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
            return digits;
        }
        default:
            break;
    }
    throw FormatError(BAD_SPECIFIER);
}

std::string FormatOne(const FormatArg& arg, std::string_view spec) {
    return std::visit(
        [spec](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "True" : "False";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else {
                Number n;
                if constexpr (std::is_same_v<T, std::int64_t>) {
                    n.negative = v < 0;
                    n.magnitude = v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
                } else if constexpr (std::is_same_v<T, std::uint64_t>) {
                    n.magnitude = v;
                } else {
                    n.isInteger = false;
                    n.real = v;
                    n.single = std::is_same_v<T, float>;
                }
                return FormatNumber(n, spec.empty() ? std::string_view("G") : spec);
            }
        },
        arg.value());
}

/// Reads a decimal number of at most seven digits at `pos`; at least one digit must be there.
int ReadNumber(std::string_view format, std::size_t& pos) {
    if (pos >= format.size() || format[pos] < '0' || format[pos] > '9') throw FormatError(BAD_FORMAT);
    int value = 0;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        value = value * 10 + (format[pos++] - '0');
        if (value >= MAX_INDEX_OR_WIDTH) throw FormatError(BAD_FORMAT);
    }
    return value;
}

void SkipSpaces(std::string_view format, std::size_t& pos) {
    while (pos < format.size() && format[pos] == ' ') ++pos;
}

}  // namespace

std::string FormatValue(const FormatArg& arg, std::string_view spec) {
    return FormatOne(arg, spec);
}

std::string Format(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t pos = 0;
    while (pos < format.size()) {
        char c = format[pos++];
        if (c == '}') {
            if (pos < format.size() && format[pos] == '}') {
                ++pos;
                out += '}';
                continue;
            }
            throw FormatError(BAD_FORMAT);
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (pos < format.size() && format[pos] == '{') {
            ++pos;
            out += '{';
            continue;
        }

        int index = ReadNumber(format, pos);
        SkipSpaces(format, pos);
        int width = 0;
        bool left = false;
        if (pos < format.size() && format[pos] == ',') {
            ++pos;
            SkipSpaces(format, pos);
            if (pos < format.size() && format[pos] == '-') {
                left = true;
                ++pos;
            }
            width = ReadNumber(format, pos);
            SkipSpaces(format, pos);
        }
        std::string_view spec;
        if (pos < format.size() && format[pos] == ':') {
            auto start = ++pos;
            while (pos < format.size() && format[pos] != '}') {
                if (format[pos] == '{') throw FormatError(BAD_FORMAT);
                ++pos;
            }
            spec = format.substr(start, pos - start);
        }
        if (pos >= format.size() || format[pos] != '}') throw FormatError(BAD_FORMAT);
        ++pos;
        if (index >= static_cast<int>(args.size())) throw FormatError(BAD_INDEX);

        std::string text = FormatOne(args[index], spec);
        if (static_cast<int>(text.size()) < width) {
            const std::size_t padding = width - text.size();
            if (left)
                text.append(padding, ' ');
            else
                text.insert(0, padding, ' ');
        }
        out += text;
    }
    return out;
}

}  // namespace Tessel
