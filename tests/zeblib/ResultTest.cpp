/*
 * Pins the number, name and success flag of the result codes in one table, then checks the default
 * value and the printed form.
 */
#include "zeblib/Result.h"

#include <sstream>

#include <gtest/gtest.h>

namespace zeblib {
namespace {

// The host reads these codes as numbers, so their values are fixed.
TEST(ResultTest, CodesKeepTheirNumbers) {
  const struct {
    Result result;
    uint32_t code;
    const char* name;
  } cases[] = {
      {kResultOk, 0, "kResultOk"},
      {kResultFailed, 1, "kResultFailed"},
      {kResultInvalidArgument, 2, "kResultInvalidArgument"},
      {kResultEntryNotFound, 3, "kResultEntryNotFound"},
      {kResultNoStream, 4, "kResultNoStream"},
      {kResultIOError, 5, "kResultIOError"},
      {kResultCannotResolve, 6, "kResultCannotResolve"},
      {kResultItemNotFound, 7, "kResultItemNotFound"},
      {kResultDuplicateId, 8, "kResultDuplicateId"},
      {kResultAlreadyUpdating, 9, "kResultAlreadyUpdating"},
      {kResultNotUpdating, 10, "kResultNotUpdating"},
      {kResultCancelled, 11, "kResultCancelled"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.Code(), c.code);
    // A code that arrives as a bare number must compare equal to the named constant.
    EXPECT_EQ(c.result, Result(c.code));
    EXPECT_STREQ(c.result.Name(), c.name);
    EXPECT_EQ(c.result.IsOk(), c.code == 0);
  }
  // 12 is the first number after the table; it still makes a Result, and its name falls back to a
  // fixed text.
  EXPECT_STREQ(Result(12).Name(), "unknown");
  EXPECT_EQ(Result(), kResultOk);

  std::ostringstream out;
  out << kResultIOError;
  EXPECT_EQ(out.str(), "kResultIOError (5)");
}

}  // namespace
}  // namespace zeblib
