// The reference index of a document and what it is built from: the
// references that persistent data transfers, apart from the objects a
// container lists, and copies between databases that map them.
#include "platform/host/ReferenceIndex.h"

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Document.h"
#include "platform/host/HostIDs.h"
#include "platform/host/Session.h"
#include "platform/host/StreamUtil.h"
#include "tests/platform/host/RecordDouble.h"
#include "tests/source/HostTest.h"

namespace {

using host::Document;
using host::QPtr;
using host::RefAttribute;

// Every entry from `key` to the end of the table, in the iterator's order.
std::vector<ReferenceEntry> WalkFrom(const ReferenceTable& table, uint64_t key) {
  // The walk does not stop at the UID that was sought but runs on into the entries of later ones,
  // so callers have to check ReferredUID themselves.
  std::unique_ptr<ReferenceIterator> iterator = table.NewIterator(0, 0);
  iterator->Seek(key);
  std::vector<ReferenceEntry> entries;
  for (ReferenceEntry entry; iterator->Next(entry);) entries.push_back(entry);
  return entries;
}

class ReferenceIndexTest : public testsupport::HostDocumentTest {
 protected:
  void SetUp() override {
    HostDocumentTest::SetUp();
    // The document is built on the running host, so the base class has to be set up first.
    doc_ = std::make_unique<Document>();
  }
};

// Blue is used by a tint and by both stops of a gradient, while Unused is only listed as a swatch.
// That separates references held as data from plain membership of a container.
TEST_F(ReferenceIndexTest, EntriesAreTheReferencesOfPersistentDataAndNotContainerMembership) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  const UID unused = doc().AddColor(WideString(u"Unused"));
  const UID tint = doc().AddTint(WideString(u"Blue 50%"), blue, 50);
  const UID gradient = doc().AddGradient(WideString(u"Fade"), {blue, blue});
  const UID style = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"), kInvalidUID,
                                   {RefAttribute(kFillColorAttribute, tint)});
  QPtr<IReferenceIndex> index(static_cast<IReferenceIndex*>(doc().RootRef().Instantiate(IID_IREFERENCEINDEX)));
  ASSERT_TRUE(index);
  const ReferenceTable& table = index->GetReferenceTable();

  std::set<UID> blueReferrers;
  for (const ReferenceEntry& entry : WalkFrom(table, ReferenceKey(blue))) {
    // Entries are grouped by the object referred to, so the first one for another UID ends Blue's
    // group.
    if (ReferredUID(entry.key) != blue) break;
    // The low 32 bits of a key are the referrer, so a reference made by object 5 has a key ending
    // in 5, and several referrers to one object sort next to each other.
    EXPECT_EQ(entry.key & 0xFFFFFFFFu, entry.referrer);
    blueReferrers.insert(entry.referrer);
  }
  // Three referrers are expected: the tint and two stops. The gradient is not among them, since
  // its stops hold the colours.
  std::set<UID> expected{tint};
  QPtr<IDOMElement> fade = doc().Element(gradient);
  for (const QPtr<IDOMElement>& stop : fade->GetChildren()) expected.insert(GetUID(stop.get()));
  EXPECT_EQ(blueReferrers, expected) << "the tint and both stops; not the swatch list or the document";

  // Having no referrers does not show as an empty walk, because entries for later UIDs follow.
  // What counts is whether the first entry names the UID sought.
  std::vector<ReferenceEntry> fromUnused = WalkFrom(table, ReferenceKey(unused));
  ASSERT_FALSE(fromUnused.empty()) << "the iterator goes on past the UID it was put at";
  EXPECT_NE(ReferredUID(fromUnused.front().key), unused) << "nothing refers to the unused colour";

  std::vector<ReferenceEntry> toTint = WalkFrom(table, ReferenceKey(tint));
  ASSERT_FALSE(toTint.empty());
  EXPECT_EQ(ReferredUID(toTint.front().key), tint);
  EXPECT_EQ(toTint.front().referrer, style);

  const std::vector<ReferenceEntry> all = WalkFrom(table, 0);
  // Seek finds a group by its key, so a table out of order would hide entries from the walks
  // above.
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                             [](const ReferenceEntry& a, const ReferenceEntry& b) { return a.key < b.key; }));
}

TEST_F(ReferenceIndexTest, TheTableFollowsEveryChange) {
  const UID blue = doc().AddColor(WideString(u"Blue"));
  const UID style = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"));
  QPtr<IReferenceIndex> index(static_cast<IReferenceIndex*>(doc().RootRef().Instantiate(IID_IREFERENCEINDEX)));
  // The table is asked for on every call, and the first entry at or after Blue's key settles the
  // question: if any object refers to Blue, that entry names it.
  auto refersToBlue = [&] {
    std::vector<ReferenceEntry> entries = WalkFrom(index->GetReferenceTable(), ReferenceKey(blue));
    return !entries.empty() && ReferredUID(entries.front().key) == blue;
  };
  EXPECT_FALSE(refersToBlue());
  // The index was obtained before this change, so it has to pick up the new reference without
  // being fetched again.
  ASSERT_EQ(doc().Element(style)->SetAttributes({RefAttribute(kFillColorAttribute, blue)}, 0), kSuccess);
  EXPECT_TRUE(refersToBlue());
}

// Uses bare databases without a document, filled with records that hold a number and one
// reference.
class PersistentStreamTest : public testsupport::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_TRUE(Register<hosttest::RecordImpl>(hosttest::kRecordImpl));
    host::DeclareClass({hosttest::kRecordBoss, true, {{hosttest::IID_IRECORD, hosttest::kRecordImpl}}});
  }

  // The pointer is released on return and only the UID is kept; Read finds the record again
  // through the database.
  static UID MakeRecord(host::MemoryDataBase& db, int32_t number, UID other) {
    const UID uid = db.NewUID(hosttest::kRecordBoss);
    QPtr<hosttest::IRecord> record(static_cast<hosttest::IRecord*>(db.Instantiate(uid, hosttest::IID_IRECORD)));
    record->number = number;
    record->other = other;
    return uid;
  }
  // A UID with no record gives 0 and kInvalidUID, so an expected number other than 0 also proves
  // that the object exists.
  static std::tuple<int32_t, UID> Read(host::MemoryDataBase& db, UID uid) {
    QPtr<hosttest::IRecord> record(static_cast<hosttest::IRecord*>(db.Instantiate(uid, hosttest::IID_IRECORD)));
    return record ? std::tuple(record->number, record->other) : std::tuple(0, kInvalidUID);
  }
};

TEST_F(PersistentStreamTest, CopiesMapReferencesAmongTheCopiedObjectsAndClearTheOthers) {
  host::MemoryDataBase source;
  host::MemoryDataBase target;
  // The copies get other numbers than the originals.
  for (int i = 0; i < 3; ++i) static_cast<void>(target.NewUID(hosttest::kRecordBoss));
  const UID a = MakeRecord(source, 1, kInvalidUID);
  const UID b = MakeRecord(source, 2, a);
  const UID outside = MakeRecord(source, 3, kInvalidUID);
  const UID c = MakeRecord(source, 4, outside);

  // Results keep the order of the request, so copies[1] is the copy of a. Because b comes before
  // the a it refers to, mapping has to work for objects later in the list too. The last UID does
  // not exist in the source and still takes up a place.
  const std::vector<UID> copies = target.CopyObjects(source, {b, a, c, 0x7777});
  ASSERT_EQ(copies.size(), 4u);
  EXPECT_NE(copies[0], b);
  EXPECT_EQ(Read(target, copies[0]), std::tuple(2, copies[1])) << "b's reference names the copy of a";
  EXPECT_EQ(Read(target, copies[1]), std::tuple(1, kInvalidUID));
  EXPECT_EQ(Read(target, copies[2]), std::tuple(4, kInvalidUID)) << "a reference outside the copy is cleared";
  EXPECT_EQ(copies[3], kInvalidUID) << "an unknown UID is not copied";
  EXPECT_EQ(Read(source, b), std::tuple(2, a)) << "the original is untouched";
}

// Values are written low byte first: 0x1EC0B becomes 0B EC 01 00. The length of 8 is given because
// the zero byte would otherwise end the string early.
TEST_F(PersistentStreamTest, IdentifiersAndObjectsTravelAsTheirFourBytes) {
  host::MemoryXferBytes* written = nullptr;
  QPtr<IQzStream> out(host::CreateMemoryStreamWrite(&written));
  ClassID id = 0x1EC0B;
  UID owned = 0x01020304;
  out->XferID(id);
  out->XferObject(owned);
  EXPECT_EQ(written->Bytes(), std::string("\x0B\xEC\x01\x00\x04\x03\x02\x01", 8));

  // Six bytes hold the whole identifier and only half of the object's UID, so the first read
  // succeeds and the second runs short.
  QPtr<IQzStream> in(host::CreateMemoryStreamRead(written->Bytes().substr(0, 6)));
  ClassID readID = 0;
  // Starts at 9, a value the stream does not supply, so that an untouched variable can be told
  // from one set to zero.
  UID readOwned = 9;
  in->XferID(readID);
  in->XferObject(readOwned);
  EXPECT_EQ(readID, 0x1EC0Bu);
  EXPECT_EQ(readOwned, 9u) << "a short read leaves the value as it was";
  EXPECT_NE(in->GetStreamState(), kStreamStateGood);
}

}  // namespace
