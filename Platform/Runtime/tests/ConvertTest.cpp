#include "Platform/Runtime/Convert.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/tests/ProcessLocale.h"
#include "Platform/Runtime/tests/RaisedError.h"

namespace rt {
namespace {

using test::raisedError;

TEST(ConvertTest, WholeNumbersRoundHalfToEvenAndOverflow) {
  struct Case { Variant in; int32_t expected; int32_t error; };
  const Case cints[] = {
      {0.5, 0, 0},         {1.5, 2, 0},          {2.5, 2, 0},       {-2.5, -2, 0},
      {3.5, 4, 0},         {2.4999, 2, 0},       {-0.5, 0, 0},      {32767.4, 32767, 0},
      {32767.5, 0, 6},     {-32768.5, -32768, 0}, {-32768.6, 0, 6}, {"  12  ", 12, 0},
      {"1,000", 1000, 0},  {"2.5", 2, 0},        {"-1e2", -100, 0}, {"&HFFFF", -1, 0},
      {"abc", 0, 13},      {"", 0, 13},          {true, -1, 0},     {Variant(), 0, 0},
      {Variant::null(), 0, 94},                  {Currency{25000}, 2, 0},
      {Variant::missing(), 0, 13},
  };
  for (const Case& c : cints) {
    int16_t got = 0;
    EXPECT_EQ(raisedError([&] { got = CInt(c.in); }), c.error);
    if (!c.error) {
      EXPECT_EQ(got, c.expected);
    }
  }

  const Case clngs[] = {
      {2147483647.4, 2147483647, 0}, {2147483647.5, 0, 6}, {-2147483648.5, INT32_MIN, 0},
      {-2147483649.0, 0, 6},         {"123456", 123456, 0}, {"9e9", 0, 6}, {std::nan(""), 0, 6},
  };
  for (const Case& c : clngs) {
    int32_t got = 0;
    EXPECT_EQ(raisedError([&] { got = CLng(c.in); }), c.error);
    if (!c.error) {
      EXPECT_EQ(got, c.expected);
    }
  }

  EXPECT_EQ(CByte(254.5), 254);
  EXPECT_EQ(raisedError([] { CByte(-1); }), err::Overflow);
  EXPECT_EQ(CCur(1.23455).scaled, 12346);  // four decimals, half to even on the binary value
  EXPECT_EQ(CCur("-2.5").scaled, -25000);
  EXPECT_EQ(raisedError([] { CCur(1e20); }), err::Overflow);
  EXPECT_DOUBLE_EQ(CDbl("1,234.5"), 1234.5);
  EXPECT_EQ(raisedError([] { CDbl("1e999"); }), err::Overflow);
  EXPECT_EQ(CDbl("1e-999"), 0);
}

TEST(ConvertTest, ValReadsTheLeadingNumber) {
  struct Case { const char* text; double expected; };
  const Case cases[] = {
      {"  12abc", 12}, {"&H1F", 31}, {"&h1f", 31}, {"&HFFFF", -1}, {"&H10000", 65536}, {"&HFFFFFFFF", -1},
      {"&O17", 15},    {"&O177777", -1}, {"1e3", 1000}, {"1E+2x", 100}, {"1e", 1}, {"1ex", 1},
      {"", 0},         {"abc", 0},     {"1 2 3", 123}, {"3 words", 3}, {" \t\n-1.5", -1.5}, {"- 4", -4},
      {".5", 0.5},     {"1.2.3", 1.2}, {"+7", 7},      {"--1", 0}, {"1,000", 1}, {"-0", 0}, {"&H", 0},
      {"1D2", 100},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.expected) << "Val(\"" << c.text << "\")";
  EXPECT_FALSE(std::signbit(Val("-0")));
  EXPECT_EQ(raisedError([] { Val("1e400"); }), err::Overflow);
  EXPECT_EQ(raisedError([] { Val("&H123456789"); }), err::Overflow);
}

TEST(ConvertTest, ValReadsPlainDecimalsAsCorrectlyRounded) {
  // Stored numbers are mostly plain decimals: each must read as the nearest double,
  // bit for bit, as the C library reads it.
  std::mt19937_64 random(20);
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string text = random() % 2 ? "-" : "";
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    const size_t point = random() % (text.size() + 1);
    if (point > (text[0] == '-' ? 1u : 0u)) text.insert(point, ".");
    const double expected = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(std::bit_cast<uint64_t>(Val(text)), std::bit_cast<uint64_t>(expected == 0 ? 0.0 : expected))
        << "Val(\"" << text << "\")";
  }
}

TEST(ConvertTest, PlainDecimalTakesOnlyASignDigitsAndOnePointBetweenBlanks) {
  struct Case { const char* text; std::optional<double> expected; };
  const Case cases[] = {
      {"12", 12},          {"255", 255},        {"-1.5", -1.5},      {"1234", 1234},     {"-12.5", -12.5},    {"+7", 7},           {".5", 0.5},        {"5.", 5},
      {"0045.10", 45.1},   {"-0", 0},           {"999999999999999", 999999999999999.0},
      {"99999999.9999999", 99999999.9999999},  {"0.000000000000001", std::nullopt},
      {"1234567890123456", std::nullopt},       {"12345678.12345678", std::nullopt},
      {"", std::nullopt},  {"-", std::nullopt}, {".", std::nullopt}, {"+.", std::nullopt},
      {"1.2.3", std::nullopt}, {" 1", 1}, {"1 ", 1}, {"   -45.125 ", -45.125}, {"   ", std::nullopt},
      {"- 4", std::nullopt}, {"1 2", std::nullopt}, {"1e3", std::nullopt},
      {"--1", std::nullopt},   {"1-", std::nullopt}, {"12345678x", std::nullopt}, {"/", std::nullopt},
      {":", std::nullopt}, {"\xb9", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(plainDecimal(c.text), c.expected) << "plainDecimal(\"" << c.text << "\")";
  EXPECT_FALSE(std::signbit(*plainDecimal("-0.0")));
}

// Numbers of every length at every place in texts up to 40 bytes long, some with
// a byte spoiled, against a plain reading of the rule: blanks, an optional sign,
// digits with at most one point, blanks; 1 to 15 digits.
TEST(ConvertTest, PlainDecimalAgreesWithTheRuleAtEveryLengthAndPlace) {
  const auto rule = [](const std::string& text) -> std::optional<double> {
    size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return std::nullopt;
    const std::string inner = text.substr(b, text.find_last_not_of(' ') + 1 - b);
    size_t i = inner[0] == '-' || inner[0] == '+' ? 1 : 0, digits = 0, points = 0;
    for (; i < inner.size(); ++i) {
      if (inner[i] >= '0' && inner[i] <= '9') ++digits;
      else if (inner[i] == '.') ++points;
      else return std::nullopt;
    }
    if (digits == 0 || digits > 15 || points > 1) return std::nullopt;
    const double v = std::strtod(inner.c_str(), nullptr);
    return v == 0 ? 0.0 : v;
  };
  std::mt19937 random(20261217);
  const auto pick = [&random](int most) { return static_cast<int>(random() % static_cast<unsigned>(most + 1)); };
  const std::string strays(" .-+x\0\xb9/:09", 11);
  for (int n = 0; n < 100000; ++n) {
    std::string text(static_cast<size_t>(pick(12)), ' ');
    if (pick(3) == 0) text += "-+"[pick(1)];
    for (int d = pick(10); d > 0; --d) text += static_cast<char>('0' + pick(9));
    if (pick(2) != 0) text += '.';
    for (int d = pick(10); d > 0; --d) text += static_cast<char>('0' + pick(9));
    text.append(static_cast<size_t>(pick(12)), ' ');
    if (pick(4) == 0 && !text.empty()) text[static_cast<size_t>(pick(static_cast<int>(text.size()) - 1))] = strays[static_cast<size_t>(pick(static_cast<int>(strays.size()) - 1))];
    ASSERT_EQ(plainDecimal(text), rule(text)) << "plainDecimal(\"" << text << "\")";
  }
}

TEST(ConvertTest, BooleanOfTextAndNumbers) {
  struct Case { Variant in; bool expected; int32_t error; };
  const Case cases[] = {
      {"true", true, 0}, {"FALSE", false, 0}, {" True ", true, 0}, {"0", false, 0}, {"-1", true, 0},
      {"0.0", false, 0}, {"x", false, 13},    {"", false, 13},     {0.1, true, 0},  {int16_t{0}, false, 0},
      {Variant(), false, 0}, {Variant::null(), false, 94},
  };
  for (const Case& c : cases) {
    bool got = false;
    EXPECT_EQ(raisedError([&] { got = CBool(c.in); }), c.error);
    if (!c.error) {
      EXPECT_EQ(got, c.expected);
    }
  }
}

TEST(ConvertTest, VariantToText) {
  struct Case { Variant in; const char* expected; };
  const Case cases[] = {
      {Variant(), ""},
      {true, "True"},
      {false, "False"},
      {int16_t{-5}, "-5"},
      {int32_t{123456}, "123456"},
      {uint8_t{255}, "255"},
      {0.5, "0.5"},
      {5.0, "5"},
      {-0.0, "0"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {1e15, "1E+15"},
      {123456789012345.0, "123456789012345"},
      {1e20, "1E+20"},
      {-1.5e-7, "-1.5E-07"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {1e100, "1E+100"},
      {0.1f, "0.1"},
      {Currency{15000}, "1.5"},
      {Currency{-1000000}, "-100"},
      {Currency{1}, "0.0001"},
      {dateOf(2026, 12, 17, 15, 4, 5), "12/17/2026 3:04:05 PM"},
      {dateOf(2026, 1, 2), "1/2/2026"},
      {DateValue{0}, "12:00:00 AM"},
      {DateValue{0.5}, "12:00:00 PM"},
      {DateValue{-1.25}, "12/29/1899 6:00:00 AM"},
      {"text", "text"},
  };
  for (const Case& c : cases) EXPECT_EQ(CStr(c.in), c.expected);

  EXPECT_EQ(raisedError([] { CStr(Variant::null()); }), err::InvalidUseOfNull);
  EXPECT_EQ(raisedError([] { CStr(Variant::missing()); }), err::TypeMismatch);
  EXPECT_EQ(raisedError([] { CStr(Variant::array({})); }), err::TypeMismatch);

  Variant target(int32_t{7});
  EXPECT_EQ(CStr(Variant::byRef(target)), "7");
}

// An object whose default member is a value, and one without a default member.
class Valued : public Object {
 public:
  Variant invoke(int32_t dispid, InvokeKind kind, std::vector<Variant>& args) override {
    if (dispid == DISPID_VALUE && kind == InvokeKind::PropertyGet) return Variant("42");
    return Object::invoke(dispid, kind, args);
  }
};

TEST(ConvertTest, ObjectsConvertThroughTheirDefaultMember) {
  const Variant valued(make<Valued>());
  EXPECT_EQ(CStr(valued), "42");
  EXPECT_EQ(CInt(valued), 42);
  EXPECT_EQ(raisedError([] { CStr(Variant(make<Object>())); }), err::TypeMismatch);
  EXPECT_EQ(raisedError([] { CStr(Variant(Ref<Object>())); }), err::ObjectNotSet);
}

TEST(ConvertTest, StrKeepsASignPosition) {
  EXPECT_EQ(Str(int32_t{12}), " 12");
  EXPECT_EQ(Str(int32_t{-12}), "-12");
  EXPECT_EQ(Str(0.5), " 0.5");
  EXPECT_EQ(Str(Variant()), " 0");
  EXPECT_EQ(Str("7"), " 7");
  EXPECT_EQ(raisedError([] { Str(Variant::null()); }), err::InvalidUseOfNull);
}

// Numbers of files and PDFs: the same text under every locale, decimal comma or not.
TEST(ConvertTest, FixedTextWritesThePointFormUnderEveryLocale) {
  struct Case { double v; int decimals; const char* expected; };
  const Case cases[] = {
      {1.5, 2, "1.50"},        {612, 2, "612.00"},     {-0.25, 2, "-0.25"},  {0.125, 2, "0.12"},
      {2.675, 2, "2.67"},      {0.005, 2, "0.01"},     {1234567.0, 1, "1234567.0"},
      {1.5, 0, "2"},           {2.5, 0, "2"},          {45000.125, 3, "45000.125"},
      {1e20, 2, "100000000000000000000.00"},           {-1.5, 8, "-1.50000000"},
  };
  for (const char* locale : {"C", "de_DE.UTF-8", "tr_TR.UTF-8"}) {
    SCOPED_TRACE(locale);
    test::ProcessLocale scope(locale);
    ASSERT_TRUE(scope.active());
    for (const Case& c : cases) EXPECT_EQ(fixedText(c.v, c.decimals), c.expected) << c.v << " to " << c.decimals;
  }
  EXPECT_EQ(raisedError([] { fixedText(1, -1); }), 5);
  EXPECT_EQ(raisedError([] { fixedText(1, 31); }), 5);
}

TEST(ConvertTest, IsNumeric) {
  for (const Variant& v : {Variant("12"), Variant(" -1.5e3 "), Variant("1,000"), Variant("&H1F"), Variant(),
                           Variant(true), Variant(3.0)})
    EXPECT_TRUE(isNumeric(v)) << CStr(v);
  for (const Variant& v : {Variant(""), Variant("12abc"), Variant("1e"), Variant("-"), Variant("."),
                           Variant::null(), Variant(dateOf(2000, 1, 1)), Variant("&HZ")})
    EXPECT_FALSE(isNumeric(v));
}

TEST(ConvertTest, DatesAndTheirParts) {
  const DateParts p = partsOf(dateOf(2024, 2, 29, 23, 59, 59));
  EXPECT_EQ(p.year, 2024);
  EXPECT_EQ(p.month, 2);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.hour, 23);
  EXPECT_EQ(p.minute, 59);
  EXPECT_EQ(p.second, 59);
  EXPECT_EQ(p.weekday, 5);  // a Thursday
  EXPECT_EQ(dateOf(1900, 1, 1).days, 2);
  EXPECT_EQ(partsOf(DateValue{0}).weekday, 7);
  EXPECT_EQ(raisedError([] { dateOf(2023, 2, 29); }), err::InvalidCall);
  EXPECT_EQ(raisedError([] { dateOf(2023, 13, 1); }), err::InvalidCall);

  EXPECT_EQ(CDate("12/17/2026 3:04:05 PM"), dateOf(2026, 12, 17, 15, 4, 5));
  EXPECT_EQ(CDate("2026-12-17"), dateOf(2026, 12, 17));
  EXPECT_EQ(CDate("12:30 am").days, dateOf(1899, 12, 30, 0, 30).days);
  EXPECT_EQ(CDate(2.0), dateOf(1900, 1, 1));
  EXPECT_EQ(raisedError([] { CDate("2/30/2026"); }), err::TypeMismatch);
  EXPECT_EQ(raisedError([] { CDate("tomorrow"); }), err::TypeMismatch);
}

}  // namespace
}  // namespace rt
