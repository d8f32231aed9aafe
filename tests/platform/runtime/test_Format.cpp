// Fixed-format fields and free-format lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "runtime/Format.h"

namespace {

struct FieldCase {
  char kind;  // I, F, E, G
  int w;
  int d;  // decimals (F, E, G) or minimum digits (I, -1 for none)
  double value;
  const char* expected;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

const FieldCase kFieldCases[] = {
    // Integers: right-justified, asterisks when too wide, minimum digits.
    {'I', 5, -1, 42, "   42"},
    {'I', 5, -1, -42, "  -42"},
    {'I', 2, -1, 99, "99"},
    {'I', 2, -1, 100, "**"},
    {'I', 3, -1, -100, "***"},
    {'I', 1, -1, 10, "*"},
    {'I', 4, -1, 9999, "9999"},
    {'I', 4, -1, -999, "-999"},
    {'I', 5, 3, 5, "  005"},
    {'I', 5, 3, -5, " -005"},
    {'I', 3, 0, 0, "   "},
    {'I', 12, -1, -2147483648.0, " -2147483648"},
    // Fixed point: printf rounding of the exact binary value.
    {'F', 10, 3, 1.2345, "     1.234"},  // 1.2345 is stored just below the half
    {'F', 6, 2, 0.125, "  0.12"},      // an exact half goes to the even digit
    {'F', 6, 2, 0.375, "  0.38"},
    {'F', 16, 4, double(1234.5678f), "       1234.5677"},  // the float's own value
    {'F', 16, 4, double(0.1f), "          0.1000"},
    {'F', 5, 2, -0.001, " 0.00"},  // rounds to zero: no minus sign
    {'F', 8, 3, -0.0, "   0.000"},
    {'F', 6, 2, -0.005, " -0.01"},
    {'F', 4, 2, 0.5, "0.50"},
    {'F', 8, 3, 0.5, "   0.500"},  // the zero stands when the field has room for it
    {'F', 3, 2, 0.5, ".50"},  // the leading zero goes when the field is full
    {'F', 4, 2, -0.5, "-.50"},
    {'F', 3, 2, -0.5, "***"},
    {'F', 5, 0, 2.5, "   2."},
    {'F', 5, 0, 3.5, "   4."},
    {'F', 5, 1, 100.0, "100.0"},
    {'F', 4, 1, 100.0, "****"},
    {'F', 6, 1, -99.96, "-100.0"},
    {'F', 8, 2, 1e30, "********"},
    {'F', 6, 2, double(kNaN), "******"},
    {'F', 6, 2, HUGE_VAL, "******"},
    // Exponent form 0.ddddE+ee.
    {'E', 12, 4, 12346.0, "  0.1235E+05"},
    {'E', 10, 3, 0.0, " 0.000E+00"},
    {'E', 10, 3, -1e-5, "-0.100E-04"},
    {'E', 9, 3, -1e-5, "-.100E-04"},
    {'E', 8, 3, -1e-5, "********"},
    {'E', 12, 4, 9.99996, "  0.1000E+02"},
    {'E', 11, 4, 1e100, " 0.1000+101"},
    {'E', 12, 4, 1e-100, "  0.1000E-99"},
    {'E', 12, 4, 1e-101, "  0.1000-100"},
    {'E', 10, 3, -1e-300, "-0.100-299"},
    {'E', 10, 3, -0.00001, "-0.100E-04"},
    // General form: F(w-4).(d-k) and four blanks in [0.1, 10^d), else E.
    {'G', 15, 7, double(1.5f), "   1.500000    "},
    {'G', 15, 7, 0.0, "   0.000000    "},
    {'G', 15, 7, double(-2.5f), "  -2.500000    "},
    {'G', 15, 7, double(12345.67f), "   12345.67    "},
    {'G', 15, 7, double(0.1f), "  0.1000000    "},
    {'G', 15, 7, double(0.05f), "  0.5000000E-01"},
    {'G', 15, 7, double(1e7f), "  0.1000000E+08"},
    {'G', 15, 7, 9999999.6, "  0.1000000E+08"},  // rounds up out of the F range
    {'G', 15, 7, 9999999.4, "   9999999.    "},
    {'G', 15, 7, 0.099999999, "  0.1000000    "},  // rounds up into the F range
    {'G', 15, 7, double(123456789.0f), "  0.1234568E+09"},
    {'G', 15, 7, -1e-30, " -0.1000000E-29"},
    {'G', 10, 3, -0.0004, "-0.400E-03"},
    {'G', 8, 3, 1.0, "1.00    "},
    {'G', 7, 3, 10.0, "*******"},
};

class FieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTable, FormatsTheValue) {
  const FieldCase& c = GetParam();
  std::string s;
  switch (c.kind) {
    case 'I': s = rt::format_I(c.w, static_cast<long long>(c.value), c.d); break;
    case 'F': s = rt::format_F(c.w, c.d, c.value); break;
    case 'E': s = rt::format_E(c.w, c.d, c.value); break;
    case 'G': s = rt::format_G(c.w, c.d, c.value); break;
  }
  EXPECT_EQ(s, c.expected) << c.kind << c.w << "." << c.d << " of " << c.value;
  EXPECT_EQ(int(s.size()), c.w);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldTable, ::testing::ValuesIn(kFieldCases));

TEST(Format, TextFieldsAreCutOrRightJustified) {
  EXPECT_EQ(rt::format_A(5, "abc"), "  abc");
  EXPECT_EQ(rt::format_A(2, "abc"), "ab");
  EXPECT_EQ(rt::format_A(3, "abc"), "abc");
  EXPECT_EQ(rt::format_A(0, "abc"), "");
}

TEST(Format, LineComposesFieldsInOrder) {
  const rt::Line line = rt::Line()
                            .X(4)
                            .A("Model=")
                            .I(8, 3)
                            .A(" Cross=")
                            .I(8, 12)
                            .X(1)
                            .F(6, 2, 1.0)
                            .A(4, "abcdef")
                            .A(6, "ab")
                            .E(10, 3, 2.0)
                            .G(9, 2, 5.0)
                            .I(4, 3, 7);
  EXPECT_EQ(line.str(),
            "    Model=       3 Cross=      12   1.00abcd    ab 0.200E+01  5.0     007");
}

TEST(Format, FreeFormatLinesFollowTheListDirectedLayout) {
  EXPECT_EQ(rt::list_line(), "");
  EXPECT_EQ(rt::list_line("Simulation completed successfully!"),
            " Simulation completed successfully!");
  EXPECT_EQ(rt::list_line("abc", "def"), " abcdef");  // texts back to back
  EXPECT_EQ(rt::list_line("n=", 5, "x"), " n=           5 x");
  // the leading blank, then the 12 columns of each integer
  EXPECT_EQ(rt::list_line(1, -2), "            1          -2");
  EXPECT_EQ(rt::list_line("CPU_TIME taken: ", "TimeBegin=", 1.5f, " TimeEnd=", 2.25f),
            " CPU_TIME taken: TimeBegin=   1.500000      TimeEnd=   2.250000    ");
  EXPECT_EQ(rt::list_line(0.5f / 3600.0f, "hours; "), "   0.1388889E-03 hours; ");
  EXPECT_EQ(rt::list_line(1e-8f, 1e9f), "   0.1000000E-07  0.1000000E+10");
  const std::string name = "file.ges";
  EXPECT_EQ(rt::list_line(name, " file read successfully!"),
            " file.ges file read successfully!");
}

TEST(Format, ExampleLinesOfTheRunLog) {
  // The start line at 9:05:07 on 27 June 2003: texts back to back.
  EXPECT_EQ(rt::list_line("Tallis starts at ", "09", ":", "05", ":", "07", " on ", "2003", "/", "06", "/",
                          "27", " (yyyy/mm/dd)"),
            " Tallis starts at 09:05:07 on 2003/06/27 (yyyy/mm/dd)");
  // The processor-time lines with TimeBegin 0.5 and TimeEnd 3600.5: 1 hour, 60 minutes, 3600 seconds.
  const float begin = 0.5f, end = 3600.5f, d = end - begin;
  EXPECT_EQ(rt::list_line("CPU_TIME taken: ", "TimeBegin=", begin, " TimeEnd=", end),
            " CPU_TIME taken: TimeBegin=  0.5000000      TimeEnd=   3600.500    ");
  EXPECT_EQ(rt::list_line(d / 3600.0f, "hours; ", d / 60.0f, "minutes; ", d, "seconds; "),
            "    1.000000     hours;    60.00000     minutes;    3600.000     seconds; ");
  // A parents-file message: a list-directed line, then a fixed-format one.
  EXPECT_EQ(rt::list_line("--POX error: incomplete data! ", "parents.txt"),
            " --POX error: incomplete data! parents.txt");
  EXPECT_EQ(rt::Line().X(4).A("Model=").I(8, 1).A(" Cross=").I(8, 3).str(),
            "    Model=       1 Cross=       3");
  // Fixed-format lines with 2-column integers.
  EXPECT_EQ(rt::Line().A("Number of strategies to be simulated=").I(2, 0).A("--Invalid Number of Pellam%Strategies!").str(),
            "Number of strategies to be simulated= 0--Invalid Number of Pellam%Strategies!");
  EXPECT_EQ(rt::Line().A("   Strategy").I(2, 1).A(" read succesfully!").str(), "   Strategy 1 read succesfully!");
}

}  // namespace
