#include "zeblib/SmartPtr.h"

#include <gtest/gtest.h>

#include "zeblib/RefCountedObject.h"

namespace zeblib {
namespace {

// Counts destructor calls, so a leak or a double free shows as a wrong number.
struct Tracked : RefCountedObject {
  explicit Tracked(int* destroyed) : destroyed(destroyed) {}
  ~Tracked() override { ++*destroyed; }
  int* destroyed;
};

struct TrackedChild : Tracked {
  using Tracked::Tracked;
};

TEST(SmartPtrTest, FactoryLeavesTheSingleReference) {
  int destroyed = 0;
  {
    SmartPtr<Tracked> p = MakeSmart<Tracked>(&destroyed);
    EXPECT_EQ(p->RefCount(), 1);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(SmartPtrTest, CopiesAndRawPointersCount) {
  int destroyed = 0;
  SmartPtr<Tracked> a = MakeSmart<Tracked>(&destroyed);
  {
    SmartPtr<Tracked> copy = a;
    SmartPtr<Tracked> fromRaw(a.Get());
    EXPECT_EQ(a->RefCount(), 3);
    SmartPtr<Tracked> moved = std::move(copy);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(a->RefCount(), 3);
  }
  EXPECT_EQ(a->RefCount(), 1);
  a.Reset();
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(destroyed, 1);
}

TEST(SmartPtrTest, AssignmentAddsBeforeReleasing) {
  int destroyed = 0;
  SmartPtr<Tracked> a = MakeSmart<Tracked>(&destroyed);
  SmartPtr<Tracked> b = MakeSmart<Tracked>(&destroyed);

  SmartPtr<Tracked>& alias = a;
  a = alias;  // self-assignment must not free the object
  EXPECT_EQ(a->RefCount(), 1);
  a = std::move(alias);
  EXPECT_EQ(a->RefCount(), 1);
  a.Reset(a.Get());  // the same through Reset
  EXPECT_EQ(a->RefCount(), 1);
  EXPECT_EQ(destroyed, 0);

  b = a;  // b's old object goes, a's gains a holder
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(a->RefCount(), 2);
  EXPECT_EQ(a, b);
}

TEST(SmartPtrTest, AssigningFromInsideTheOldObjectIsSafe) {
  // The old object is the last holder of the new one: releasing it before
  // adding the new reference would free the object being assigned.
  struct Node : Tracked {
    using Tracked::Tracked;
    SmartPtr<Node> next;
  };
  int destroyed = 0;
  SmartPtr<Node> head = MakeSmart<Node>(&destroyed);
  head->next = MakeSmart<Node>(&destroyed);
  Node* second = head->next.Get();

  head = head->next;
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(head.Get(), second);
  EXPECT_EQ(head->RefCount(), 1);
}

TEST(SmartPtrTest, AdoptAndDetachKeepTheCount) {
  int destroyed = 0;
  Tracked* raw = nullptr;
  {
    SmartPtr<Tracked> p = MakeSmart<Tracked>(&destroyed);
    raw = p.Detach();
    EXPECT_EQ(p, nullptr);
  }
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(raw->RefCount(), 1);
  { SmartPtr<Tracked> back = SmartPtr<Tracked>::Adopt(raw); }
  EXPECT_EQ(destroyed, 1);
}

TEST(SmartPtrTest, UpcastSharesTheObject) {
  int destroyed = 0;
  SmartPtr<TrackedChild> child = MakeSmart<TrackedChild>(&destroyed);
  SmartPtr<Tracked> base = child;
  EXPECT_EQ(base, child);
  EXPECT_EQ(child->RefCount(), 2);
  SmartPtr<RefCountedObject> root = std::move(base);
  EXPECT_EQ(child->RefCount(), 2);
  child.Reset();
  root.Reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(SmartPtrTest, CopiedObjectStartsWithItsOwnCount) {
  int destroyed = 0;
  SmartPtr<Tracked> a = MakeSmart<Tracked>(&destroyed);
  SmartPtr<Tracked> extra = a;
  SmartPtr<Tracked> copy = MakeSmart<Tracked>(*a);
  EXPECT_EQ(copy->RefCount(), 1);
  *copy = *a;
  EXPECT_EQ(copy->RefCount(), 1);
  EXPECT_EQ(a->RefCount(), 2);
}

}  // namespace
}  // namespace zeblib
