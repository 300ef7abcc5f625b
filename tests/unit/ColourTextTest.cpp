#include "colour/ColourText.h"

#include <gtest/gtest.h>

#include "platform/Exceptions.h"

namespace {

const std::string kFormatError = "Format de couleur invalide. Format: \"#RRGGBB\".";

std::string NotInteger(const std::string& text) { return "'" + text + "' n'est pas une valeur entière correcte"; }

TEST(ColourValue, ComposesFromLowBytesAndSplitsAgain) {
  EXPECT_EQ(RGB(255, 0, 0), 0x000000FFu);
  EXPECT_EQ(RGB(0, 0, 255), 0x00FF0000u);
  EXPECT_EQ(RGB(300, -1, 256), RGB(44, 255, 0));
  const TColor c = RGB(12, 34, 56);
  EXPECT_EQ(GetRValue(c), 12);
  EXPECT_EQ(GetGValue(c), 34);
  EXPECT_EQ(GetBValue(c), 56);
  EXPECT_EQ(InverseColor(RGB(255, 128, 0)), RGB(0, 127, 255));
  EXPECT_EQ(InverseColor(0xFFFFFFFFu), RGB(0, 0, 0));  // the top byte is dropped
}

TEST(ColourText, FormatsBothNotations) {
  const struct {
    TColor colour;
    const char* rgb;
    const char* hex;
  } cases[] = {
      {RGB(0, 0, 0), "  0,  0,  0", "#000000"},
      {RGB(255, 128, 5), "255,128,  5", "#FF8005"},
      {RGB(10, 171, 205), " 10,171,205", "#0AABCD"},
      {0xFFFFFFFFu, "255,255,255", "#FFFFFF"},  // the unreadable pixel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rgb);
    EXPECT_EQ(FormatRgbText(c.colour), c.rgb);
    EXPECT_EQ(FormatHexText(c.colour), c.hex);
  }
}

TEST(ColourText, TrimsSpacesOnlyNotOtherBlanks) {
  const struct {
    const char* text;
    const char* trailingRemoved;
    const char* leadingRemoved;
  } cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {"  a b  ", "  a b", "a b  "},
      {"\ta\t ", "\ta\t", "\ta\t "},
      {" \t1", " \t1", "\t1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TrimTrailingSpaces(c.text), c.trailingRemoved);
    EXPECT_EQ(TrimLeadingSpaces(c.text), c.leadingRemoved);
  }
}

TEST(ColourText, ExtractsTheNthFieldTrimmed) {
  const struct {
    const char* text;
    int n;
    char delimiter;
    const char* field;
  } cases[] = {
      {"a,,b", 1, ',', "a"},
      {"a,,b", 2, ',', ""},
      {"a,,b", 3, ',', "b"},
      {"a,,b", 4, ',', ""},
      {"", 1, ',', ""},
      {"a", 1, ',', "a"},
      {"a", 2, ',', ""},
      {" 12 , 34,56", 1, ',', "12"},
      {" 12 , 34,56", 2, ',', "34"},
      {" 12 , 34,56", 3, ',', "56"},
      {",a,b", 1, ',', "a"},  // a leading delimiter is not doubled, so there is no empty first field
      {"a,b,", 2, ',', "b"},
      {"a,b,", 3, ',', ""},
      {",", 1, ',', ""},
      {"\"a\",b", 1, ',', "\"a\""},
      {"\"a\",b", 2, ',', "b"},
      {"\t1\t ,2", 1, ',', "\t1\t"},
      {"a;b", 2, ';', "b"},
      {"a,b", 0, ',', ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " #" << c.n);
    EXPECT_EQ(ExtractField(c.text, c.n, c.delimiter), c.field);
  }
}

TEST(ParseRgbText, ReadsThreeIntegersModulo256) {
  const struct {
    const char* text;
    TColor colour;
  } cases[] = {
      {"", 0},
      {"#FF0000", 0},
      {"#", 0},
      {"255,128,5", RGB(255, 128, 5)},
      {" 12 , 34,56", RGB(12, 34, 56)},
      {"300,0,0", RGB(44, 0, 0)},
      {"$FF,0,x10", RGB(255, 0, 16)},
      {"$FFFFFFFF,0,0", RGB(255, 0, 0)},
      {"-1,+2,0X0a", RGB(255, 2, 10)},
      {"1,2,3,4", RGB(1, 2, 3)},
      {"1,2,3,not a number", RGB(1, 2, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseRgbText(c.text), c.colour);
  }
}

TEST(ParseRgbText, ReportsTheFirstBadFieldTrimmed) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"$100000000,0,0", "$100000000"},
      {"12,34", ""},
      {"12", ""},
      {"12, 3 4,5", "3 4"},
      {" ,1,2", ""},
      {"a,b,c", "a"},
      {"1,b,c", "b"},
      {"1,2,\t5", "\t5"},
      {"1.5,2,3", "1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseRgbText(c.text);
      ADD_FAILURE() << "no error";
    } catch (const platform::EConvertError& e) {
      EXPECT_EQ(e.Message(), NotInteger(c.field));
    }
  }
}

TEST(ParseHexText, ReadsHashAndSixDigitsInEitherCase) {
  const struct {
    const char* text;
    TColor colour;
  } cases[] = {
      {"#ff8000", RGB(255, 128, 0)},
      {"#FF8005", RGB(255, 128, 5)},
      {"#000000", RGB(0, 0, 0)},
      {"#aBcDeF", RGB(0xAB, 0xCD, 0xEF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseHexText(c.text), c.colour);
  }
}

TEST(ParseHexText, RejectsAnotherShapeWithTheFormatError) {
  for (const char* text : {"FF8000", "#FF80", "", "#", "#FF80000", "FF80000", " #FF8000", "#FF8000 "}) {
    SCOPED_TRACE(text);
    try {
      ParseHexText(text);
      ADD_FAILURE() << "no error";
    } catch (const platform::EConvertError&) {
      ADD_FAILURE() << "a conversion error instead of the format error";
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.Message(), kFormatError);
    }
  }
}

// The shape is counted in characters: a pasted accented letter is one character, and is then
// reported as part of a pair that is not hexadecimal.
TEST(ParseHexText, ReportsTheFirstPairThatIsNotHexadecimal) {
  const struct {
    const char* text;
    const char* tried;
  } cases[] = {
      {"#12#456", "$#4"},  {"#GG0000", "$GG"}, {"#00GG00", "$GG"}, {"#0000-1", "$-1"},
      {"# 12345", "$ 1"},  {"#x10000", "$x1"}, {"#$$0000", "$$$"}, {"#é12345", "$é1"},
      {"#12345é", "$5é"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseHexText(c.text);
      ADD_FAILURE() << "no error";
    } catch (const platform::EConvertError& e) {
      EXPECT_EQ(e.Message(), NotInteger(c.tried));
    }
  }
}

}  // namespace
