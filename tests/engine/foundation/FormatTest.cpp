/*
 * Checks text formatting with tables of input and expected output. Format parses placeholders of
 * an index, an optional width and an optional format, and puts the arguments in their places;
 * FormatValue turns a single value into text, with or without a format string. The first tests fix
 * the accepted syntax and the rounding rules, the last ones what is refused and with which
 * message. Output is compared exactly, so a change in rounding, padding or exponent style shows up
 * here.
 */
#include "engine/foundation/Format.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace Tessel {
namespace {

struct Named {
    int id;
};
// Lets a type of the caller's own serve as an argument: Named{3} comes out as "#3" in the table
// below.
std::string ToString(const Named& n) {
    return "#" + std::to_string(n.id);
}

TEST(Format, FillsPlaceholders) {
    const struct {
        const char* format;
        std::vector<FormatArg> args;
        const char* expected;
    } cases[] = {
        {"{0} {1:F0}%", {"InitGame", 57.4}, "InitGame 57%"},
        {"{1}{0}{1}", {"a", "b"}, "bab"},
        {"[{0,5}][{0,-5}]", {42}, "[   42][42   ]"},
        {"[{0,2}]", {"long"}, "[long]"},         // a width never cuts
        {"[{0 , -6 :F1}]", {2.25}, "[2.3   ]"},  // spaces around the parts
        {"{{{0}}} }}{{", {7}, "{7} }{"},
        {"{0}|{1}|{2}|{3}", {true, false, nullptr, Named{3}}, "True|False||#3"},
        {"{0:F2}", {"text"}, "text"},  // texts and flags ignore the format
        {"no placeholders", {}, "no placeholders"},
        {"{0,3}", {nullptr}, "   "},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
}

// F and N default to two decimals. The number after D or X is a minimum of digits: the sign is not
// counted, so -42 with D5 is "-00042", and 4096 with x2 keeps its four digits. Integers are
// widened to 64 bits before hexadecimal, hence sixteen F for -1. In custom patterns 0 forces a
// digit and # drops an absent one, so zero with "#" is empty; a percent sign multiplies by 100,
// turning 0.256 into "25.6%".
TEST(Format, NumbersByFormatString) {
    const struct {
        FormatArg value;
        const char* spec;
        const char* expected;
    } cases[] = {
        // Fixed: halves go away from zero on the exact binary value.
        {2.5, "F0", "3"},
        {-2.5, "F0", "-3"},
        {0.125, "F2", "0.13"},
        {1.005, "F2", "1.00"},  // 1.00499999999999989...
        {0.5f, "F0", "1"},
        {40.0f, "F", "40.00"},
        {1234.5678, "F3", "1234.568"},
        {9.995, "F2", "9.99"},  // below the half in binary
        {9.9999, "F2", "10.00"},
        {-0.001, "F2", "0.00"},  // a result of zero has no sign
        {7, "F2", "7.00"},
        {-3, "F", "-3.00"},
        {1e20, "F0", "100000000000000000000"},
        // Group separators.
        {1234567.891, "N", "1,234,567.89"},
        {-1234567, "N0", "-1,234,567"},
        {999.999, "N2", "1,000.00"},
        {12, "N1", "12.0"},
        // Decimal and hexadecimal integers.
        {42, "D5", "00042"},
        {-42, "D5", "-00042"},
        {std::numeric_limits<std::int64_t>::min(), "D", "-9223372036854775808"},
        {255, "x2", "ff"},
        {10, "X4", "000A"},
        {std::uint8_t{7}, "x2", "07"},
        {4096, "x2", "1000"},
        {-1, "X", "FFFFFFFFFFFFFFFF"},
        // Custom patterns.
        {7, "000", "007"},
        {1234, "000", "1234"},
        {3.14159, "0.00", "3.14"},
        {2.5, "0.00", "2.50"},
        {-0.5, "000.0", "-000.5"},
        {1234567, "#,##0", "1,234,567"},
        {0.5, "#.##", ".5"},
        {1.0, "0.##", "1"},
        {0.256, "0.0%", "25.6%"},
        {5551234, "###-####", "555-1234"},
        {42, "'#'0", "#42"},
        {0, "#", ""},
        // Percent.
        {0.1234, "P1", "12.3 %"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatValue(c.value, c.spec), c.expected) << c.spec;
}

// The result is the shortest text that reads back as the same value in the argument's own
// precision, so float and double differ for 1/3. Exponents have at least two digits. The form does
// not depend on size alone: 1e7f becomes "1E+07" while the larger 16777216 stays plain. On the
// small side the switch lies between 0.0001 and 0.00001. Negative zero loses its sign.
TEST(Format, FloatingValuesWithoutFormatAreShortest) {
    const struct {
        FormatArg value;
        const char* expected;
    } cases[] = {
        {0.1, "0.1"},
        {0.1f, "0.1"},  // by float precision, not 0.100000001490116
        {1.0 / 3, "0.3333333333333333"},
        {1.0f / 3, "0.33333334"},
        {100.0, "100"},
        {-2.5f, "-2.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {1e20, "1E+20"},
        {1e15, "1E+15"},
        {123456789012345.0, "123456789012345"},
        {1e7f, "1E+07"},
        {16777216.0f, "16777216"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1.5e-7, "1.5E-07"},
        {1.7976931348623157e308, "1.7976931348623157E+308"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::int64_t{-12}, "-12"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatValue(c.value), c.expected) << c.expected;
}

TEST(Format, RaisesOnBadPlaceholders) {
    // Broken syntax gives this message; a well-formed index past the arguments gives the other. An
    // index of seven digits counts as broken syntax.
    const std::string badFormat = "Input string was not in a correct format.";
    const std::string badIndex =
        "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
    const struct {
        const char* format;
        // A reference, so the two strings above must stay alive as long as the table.
        const std::string& message;
    } cases[] = {
        {"{0", badFormat},          {"{0:F2", badFormat},     {"a } b", badFormat}, {"{x}", badFormat},
        {"{}", badFormat},          {"{-1}", badFormat},      {"{0,}", badFormat},  {"{0,x}", badFormat},
        {"{0 1}", badFormat},       {"{0:{}", badFormat},     {"{", badFormat},     {"{2}", badIndex},
        {"{0}{2}", badIndex},       {"{9999999}", badFormat},  // refused before it could size anything
        {"{0,9999999}", badFormat},
    };
    for (const auto& c : cases) {
        try {
            // Two arguments are passed, which makes {2} the first index out of range.
            Format(c.format, {1.5, "x"});
            ADD_FAILURE() << c.format << " was accepted";
        } catch (const FormatError& e) {
            // The expected side is a std::string, so this compares the characters and not two
            // pointers.
            EXPECT_EQ(e.what(), c.message) << c.format;
        }
    }
}

// D and X are for integers, so 1.5 is refused instead of being rounded. This differs from texts
// and flags, which ignore a format that means nothing to them.
TEST(Format, RaisesOnFormatStringsThatDoNotFitTheValue) {
    for (const char* spec : {"D2", "X", "x2"}) EXPECT_THROW(FormatValue(1.5, spec), FormatError) << spec;
    EXPECT_THROW(FormatValue(1, "Q"), FormatError);
    EXPECT_THROW(FormatValue(1, "F100"), FormatError);  // precision is at most two digits
}

}  // namespace
}  // namespace Tessel
