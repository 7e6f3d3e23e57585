/*
 * Pins down how driver text is split into tokens, searched, opened from disk and turned into
 * numbers. The parameterized cases compare the whole token list of a text, gathered by allTokens;
 * the other reader tests call the reader step by step, and since its position carries over between
 * calls, the order of their expectations matters. The conversion tests need no reader: they fill
 * the target with a marker value first, so that a refused token can be seen to leave it unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/driver_file.h"
#include "tests/test_support.h"

namespace {

// An empty token can be a quoted "" or the end of the text, so it is kept only while the reader is
// not at its end: the "" in a "" b stays, the one returned after an unclosed comment is dropped.
std::vector<std::string> allTokens(const std::string& text) {
  DriverFile file;
  file.openText(text);
  std::vector<std::string> tokens;
  while (!file.atEnd()) {
    std::string token = file.nextToken();
    if (!token.empty() || !file.atEnd()) tokens.push_back(token);
  }
  return tokens;
}

using Tokens = std::vector<std::string>;

struct TokenCase {
  // Becomes the end of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* name;
  std::string text;
  Tokens expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TokenCase.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.name; }

class TokenStream : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenStream, YieldsTheExpectedTokens) { EXPECT_EQ(allTokens(GetParam().text), GetParam().expected); }

// A # standing alone opens a comment and the next lone one closes it, so "# a # # b #" is two
// comments in a row. Inside a longer token neither # nor a quote is special: #note and ab"cd come
// through whole.
INSTANTIATE_TEST_SUITE_P(
    Reader, TokenStream,
    testing::Values(TokenCase{"blanks", "a \tb\nc\r\nd\ve\ff", {"a", "b", "c", "d", "e", "f"}},
                    TokenCase{"comments_follow_each_other", "# a # # b # GAMENAME x", {"GAMENAME", "x"}},
                    TokenCase{"comment_spans_lines", "one #\nskipped\r\nlines\n# two", {"one", "two"}},
                    TokenCase{"hash_prefix_is_a_token", "#note value", {"#note", "value"}},
                    TokenCase{"quoted_with_blanks",
                              "GAMENAME \"Street Fighter II\" next",
                              {"GAMENAME", "Street Fighter II", "next"}},
                    TokenCase{
                        "quoted_across_lines", "\"first\r\nsecond\" after", {"first\r\nsecond", "after"}},
                    TokenCase{"empty_quoted", "a \"\" b", {"a", "", "b"}},
                    TokenCase{"quote_inside_plain_token", "ab\"cd ef", {"ab\"cd", "ef"}},
                    TokenCase{"comment_left_open", "x # never closed", {"x"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DriverFileReader, EndOfFileYieldsEmptyTokens) {
  DriverFile file;
  file.openText("only   \n");
  EXPECT_EQ(file.nextToken(), "only");
  // The blanks after the last token give one empty token, and reading past the end goes on giving
  // empty ones.
  EXPECT_EQ(file.nextToken(), "");
  EXPECT_TRUE(file.atEnd());
  EXPECT_EQ(file.nextToken(), "");
  EXPECT_EQ(file.readToken(), "");
}

TEST(DriverFileReader, ReadTokenDoesNotSkipComments) {
  DriverFile file;
  file.openText("# x # y");
  // nextToken would skip "# x #" as a comment and return y.
  EXPECT_EQ(file.readToken(), "#");
  EXPECT_EQ(file.readToken(), "x");
}

TEST(DriverFileReader, LongTokensAndUnclosedQuotesAreCut) {
  // Both runs must stay longer than MAX_TOKEN_LENGTH: with a limit above 3000 the quoted run would
  // no longer be cut and the comparison below would fail.
  std::string longRun(5000, 'a');
  DriverFile file;
  file.openText(longRun + " next \"" + std::string(3000, 'q'));
  std::string first = file.nextToken();
  EXPECT_EQ(first.size(), MAX_TOKEN_LENGTH);
  EXPECT_EQ(file.nextToken(), "next");  // the rest of the long run is not a token of its own
  std::string quoted = file.nextToken();
  EXPECT_EQ(quoted, std::string(MAX_TOKEN_LENGTH, 'q'));
  EXPECT_TRUE(file.atEnd());
}

TEST(DriverFileReader, SeekTokenRules) {
  DriverFile file;
  file.openText("# GAMENAME hidden # [General] gamename first GAMENAME second\nlast");
  ASSERT_TRUE(file.seekToken("GAMENAME"));
  EXPECT_EQ(file.nextToken(), "first");  // lower case matches, the first one wins, not the one in the comment
  // This token lies before the one just read, so finding it shows that a search starts again from
  // the top of the text.
  ASSERT_TRUE(file.seekToken("[general]"));
  EXPECT_EQ(file.nextToken(), "gamename");
  ASSERT_TRUE(file.seekToken("last"));  // the very last token is still found
  EXPECT_EQ(file.nextToken(), "");
  EXPECT_FALSE(file.seekToken("hidden"));  // only inside a comment
  // A failed search leaves the reader at the end, not where it stood before.
  EXPECT_TRUE(file.atEnd());
  EXPECT_EQ(file.nextToken(), "");
}

TEST(DriverFileReader, CrLfAndLfFilesReadTheSame) {
  TempDir dir;
  writeFile(dir.file("lf.drv"), "[general]\nGAMENAME \"A b\"\nDIRECTORY set\n");
  writeFile(dir.file("crlf.drv"), "[general]\r\nGAMENAME \"A b\"\r\nDIRECTORY set\r\n");
  DriverFile lf, crlf;
  ASSERT_TRUE(lf.open(dir.file("lf.drv").c_str()));
  ASSERT_TRUE(crlf.open(dir.file("crlf.drv").c_str()));
  // Each file holds five tokens, "A b" being one; the sixth call compares the reading at the end.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lf.nextToken(), crlf.nextToken()) << i;
  EXPECT_FALSE(DriverFile().open(dir.file("missing.drv").c_str()));
  EXPECT_FALSE(DriverFile().open(dir.path().c_str()));  // a folder is no driver file
}

TEST(DriverFileValues, Comparison) {
  EXPECT_TRUE(tokenEquals("loadromevenodd", "LOADROMEVENODD"));
  EXPECT_TRUE(tokenEquals("[General]", "[general]"));
  EXPECT_FALSE(tokenEquals("GAMENAME", "GAMENAMES"));
  // The two bytes differ by 0x20, just as A and a do, so folding by that bit alone would match
  // them.
  EXPECT_FALSE(tokenEquals("\xc5", "\xe5"));  // only A-Z fold
}

// Only a regular file of driver size is read: a FIFO is not even opened (it
// would wait for a writer), a huge file is refused before it fills memory.
TEST(DriverFileReader, OpensOnlyRegularFilesOfDriverSize) {
  TempDir dir;
  std::string fifo = nonRegularFile(dir.path(), ".drv");
  ASSERT_FALSE(fifo.empty());
  DriverFile file;
  EXPECT_FALSE(file.open(fifo.c_str()));
  EXPECT_EQ(file.openProblem, FileProblem::NotRegular);
#ifdef _WIN32
  const char* device = "CON";
#else
  // Reading this device never reaches an end, so it has to be refused by its kind and not by its
  // size.
  const char* device = "/dev/zero";
#endif
  EXPECT_FALSE(file.open(device));
  EXPECT_EQ(file.openProblem, FileProblem::NotRegular);
  // The limit is inclusive: exactly MAX_DRIVER_FILE_SIZE bytes open, one more is refused.
  writeFile(dir.file("limit.drv"), std::string(MAX_DRIVER_FILE_SIZE, ' '));
  EXPECT_TRUE(file.open(dir.file("limit.drv").c_str()));
  writeFile(dir.file("huge.drv"), std::string(MAX_DRIVER_FILE_SIZE + 1, ' '));
  EXPECT_FALSE(file.open(dir.file("huge.drv").c_str()));
  EXPECT_EQ(file.openProblem, FileProblem::TooLarge);
  // The same object held limit.drv until now, so a failed open must also drop the earlier text.
  EXPECT_FALSE(file.isOpen);
  EXPECT_TRUE(file.text.empty());
  EXPECT_FALSE(file.open(dir.file("missing.drv").c_str()));
  EXPECT_EQ(file.openProblem, FileProblem::Missing);
}

struct HexCase {
  const char* token;
  bool converts;
  uint32_t value;
};

TEST(DriverFileValues, HexValue) {
  // Conversion stops at the first character that is no hex digit, so 0x1fz gives 0x1F, and a minus
  // sign wraps: -1 becomes 0xFFFFFFFF.
  const HexCase cases[] = {{"0x1F", true, 0x1F},       {"1f", true, 0x1F},
                           {"1F", true, 0x1F},         {"0x1fz", true, 0x1F},
                           {"ff0000", true, 0xFF0000}, {"0x", true, 0},
                           {"zz", false, 0},           {"", false, 0},
                           {"-1", true, 0xFFFFFFFF},   {"FFFFFFFF", true, 0xFFFFFFFF}};
  for (const HexCase& c : cases) {
    uint32_t target = 0xDEADBEEF;
    EXPECT_EQ(hexValue(c.token, target), c.converts) << c.token;
    EXPECT_EQ(target, c.converts ? c.value : 0xDEADBEEF) << c.token;
  }
}

struct NumberCase {
  const char* token;
  HexNumber result;
  uint32_t value;  // the target afterwards (0xDEADBEEF: unchanged)
};

// Sizes, offsets and counts: a minus sign or more than 32 bits is refused
// instead of wrapping (-10000 would be 0xFFFF0000, 100000010 would be 0x10).
TEST(DriverFileValues, HexNumber) {
  // The value counts, not the length: sixteen digits pass when the leading eight are zeros.
  // Likewise -0 is accepted as 0, while a lone minus sign has no digits rather than being
  // negative.
  const NumberCase cases[] = {
      {"10000", HexNumber::Ok, 0x10000},
      {"0xFFFFFFFF", HexNumber::Ok, 0xFFFFFFFF},
      {"00000000FFFFFFFF", HexNumber::Ok, 0xFFFFFFFF},
      {"+1f", HexNumber::Ok, 0x1F},
      {"-0", HexNumber::Ok, 0},
      {"1fz", HexNumber::Ok, 0x1F},
      {"-10000", HexNumber::Negative, 0xDEADBEEF},
      {"100000000", HexNumber::TooLarge, 0xDEADBEEF},
      {"100000010", HexNumber::TooLarge, 0xDEADBEEF},
      {"zz", HexNumber::NoDigits, 0xDEADBEEF},
      {"", HexNumber::NoDigits, 0xDEADBEEF},
      {"-", HexNumber::NoDigits, 0xDEADBEEF},
  };
  for (const NumberCase& c : cases) {
    uint32_t target = 0xDEADBEEF;
    EXPECT_EQ(hexNumber(c.token, target), c.result) << c.token;
    EXPECT_EQ(target, c.value) << c.token;
  }
}

struct IntCase {
  const char* token;
  bool converts;
  int32_t value;
};

TEST(DriverFileValues, IntValue) {
  // The prefix picks the base: 0x0C is hexadecimal and 014 octal (8 + 4), both 12. 09 gives 0
  // because 9 is no octal digit and reading stops after the 0.
  const IntCase cases[] = {{"12", true, 12},   {"0x0C", true, 12}, {"014", true, 12}, {"-5", true, -5},
                           {"300", true, 300}, {"0x10", true, 16}, {"0", true, 0},    {"09", true, 0},
                           {"abc", false, 0},  {"", false, 0},     {"+7x", true, 7},  {"-", false, 0}};
  for (const IntCase& c : cases) {
    int32_t target = -12345;
    EXPECT_EQ(intValue(c.token, target), c.converts) << c.token;
    EXPECT_EQ(target, c.converts ? c.value : -12345) << c.token;
  }
}

}  // namespace
