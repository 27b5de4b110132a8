/*
 * Checks when a RollbackGuard runs its undo: on leaving the scope by return or exception, unless
 * Commit came first.
 */
#include "zeblib/RollbackGuard.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace zeblib {
namespace {

// Appends, then fails or commits the way a model operation does.
bool AppendAndWrite(std::vector<int>& items, bool writeSucceeds, bool throws) {
  items.push_back(7);
  // Made after the append, so the undo has an element to remove; made earlier, a throwing
  // push_back would make it pop an older one.
  RollbackGuard guard([&] { items.pop_back(); });
  if (throws) throw std::runtime_error("write failed");
  if (!writeSucceeds) return false;
  guard.Commit();
  return true;
}

TEST(RollbackGuardTest, UndoesUnlessCommitted) {
  std::vector<int> items = {1};
  EXPECT_TRUE(AppendAndWrite(items, true, false));
  EXPECT_EQ(items, (std::vector<int>{1, 7}));

  EXPECT_FALSE(AppendAndWrite(items, false, false));
  EXPECT_EQ(items, (std::vector<int>{1, 7}));

  EXPECT_THROW(AppendAndWrite(items, true, true), std::runtime_error);
  EXPECT_EQ(items, (std::vector<int>{1, 7}));
}

TEST(RollbackGuardTest, ThrowingUndoIsSwallowed) {
  bool ran = false;
  // The undo runs in the destructor at scope exit, where an escaping exception would normally end
  // the program.
  EXPECT_NO_THROW({
    RollbackGuard guard([&] {
      ran = true;
      throw std::runtime_error("undo failed");
    });
  });
  EXPECT_TRUE(ran);
}

TEST(RollbackGuardTest, UnarmedGuardDoesNothingUntilArmed) {
  int undone = 0;
  { RollbackGuard guard; }
  {
    RollbackGuard guard;
    guard.Arm([&] { ++undone; });
  }
  EXPECT_EQ(undone, 1);
}

}  // namespace
}  // namespace zeblib
