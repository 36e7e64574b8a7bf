#include "Platform/Stitch/StitchAnswer.h"

#include <gtest/gtest.h>

#include "Platform/Runtime/Error.h"
#include "Platform/System/tests/TestSupport.h"

namespace stitch {

TEST(StitchAnswerTest, TheSecondFieldGivesTheResult) {
  struct Case {
    std::string content;
    std::optional<int32_t> result;
  };
  const Case cases[] = {
      {"\"Merged\",0\r\n", 0},
      {"x,3\r\n", 3},
      {"\"File 1, or 2\",4\r\n", 4},      // a quoted comma stays in the first field
      {"a,b,c\r\n", 0},                   // the second field is "b"
      {"\"x\",\r\n", 0},                  // empty: success
      {"\"x\",", 0},
      {"x,abc\r\n", 0},                   // not a number: 0
      {"x,  12abc \r\n", 12},             // its leading number
      {"x,\"7\"\r\n", 7},
      {"x,\"1,5\"\r\n", 1},               // a quoted second field may hold a comma
      {"\"open quote,9", std::nullopt},  // the quote runs to the end: one field
      {"x\r\n8\r\n", 8},                  // a line end ends a field too
      {"x\n-1", -1},
      {"", std::nullopt},
      {"only one field\r\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(answerResult(c.content), c.result) << c.content;
  EXPECT_EQ(sys::test::errorOf([] { answerResult("x,99999999999"); }), rt::err::Overflow);
}

TEST(StitchAnswerTest, AnAnswerAsWrittenReadsBackWithItsResult) {
  EXPECT_EQ(encodeAnswer(StitchResult::Success, "Merged"), "\"Merged\",0\r\n");
  // A double quote in the note cannot end the field early and shift the result.
  std::string answer = encodeAnswer(StitchResult::SecondUnreadable, "say \"hi\", then 5");
  EXPECT_EQ(answer, "\"say 'hi', then 5\",4\r\n");
  EXPECT_EQ(answerResult(answer), 4);
}

}  // namespace stitch
