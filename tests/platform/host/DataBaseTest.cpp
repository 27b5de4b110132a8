/*
 * Exercises the in-memory database through small records that hold a number, a UID and a URI. Data
 * moves in a circle: an object is instantiated, changed and released, the release writes it back,
 * saving turns the database into bytes, and a restart reads them, after which an object loads its
 * data when it is first asked for. The records note these loads in a shared list, which is emptied
 * before each test. Some tests feed in damaged bytes and expect the running session to stay as it
 * was.
 */
#include "platform/host/DataBase.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/host/HostIDs.h"
#include "tests/platform/host/RecordDouble.h"
#include "tests/source/HostTest.h"

namespace {

using hosttest::IID_IRECORD;
using hosttest::IRecord;
using hosttest::kRecordBoss;
using hosttest::kRecordImpl;
using hosttest::RecordImpl;

std::vector<UID> gReads;

class DataBaseTest : public testsupport::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    gReads.clear();
    hosttest::gRecordReads = &gReads;
    ASSERT_TRUE(Register<RecordImpl>(kRecordImpl));
    host::DeclareClass({kRecordBoss, true, {{IID_IRECORD, kRecordImpl}}});
    db_ = host::SessionDataBase();
  }

  void TearDown() override {
    // Detached before the base class tears down, so that nothing done there is noted.
    hosttest::gRecordReads = nullptr;
    HostTest::TearDown();
  }

  // The new values are not stored explicitly: the release of record at the end of the function
  // writes them back.
  UID MakeRecord(int32_t number, UID other, const char* uri) {
    const UID uid = db_->NewUID(kRecordBoss);
    host::QPtr<IRecord> record(static_cast<IRecord*>(db_->Instantiate(uid, IID_IRECORD)));
    record->number = number;
    record->other = other;
    record->uri = URI(uri);
    return uid;
  }

  void ExpectRecord(UID uid, int32_t number, UID other, const char* uri) {
    host::QPtr<IRecord> record(static_cast<IRecord*>(db_->Instantiate(uid, IID_IRECORD)));
    ASSERT_TRUE(record) << uid;
    EXPECT_EQ(record->number, number);
    EXPECT_EQ(record->other, other);
    EXPECT_EQ(record->uri, URI(uri));
  }

  // Borrowed from the session and not deleted here; the same pointer goes on working after
  // RestartSession.
  host::MemoryDataBase* db_ = nullptr;
};

TEST_F(DataBaseTest, SaveAndRestartReadBackWhatWasWrittenAndForgetDeletedUIDs) {
  const UID a = MakeRecord(-7, 0, "file:/tmp/a%20b");
  const UID b = MakeRecord(2, a, "file:/gone");
  const UID c = MakeRecord(0x7FFFFFFF, a, "");
  ASSERT_NE(a, kInvalidUID);
  EXPECT_EQ(db_->DeleteUID(b), kSuccess);
  EXPECT_EQ(db_->Instantiate(b, IID_IRECORD), nullptr);

  const std::string saved = host::SaveSession();
  ASSERT_TRUE(host::RestartSession(saved));
  EXPECT_EQ(db_->LiveUIDCount(), 3u) << "session, a and c";
  EXPECT_FALSE(db_->IsValidUID(b));
  EXPECT_EQ(db_->Instantiate(b, IID_IRECORD), nullptr);
  ExpectRecord(c, 0x7FFFFFFF, a, "");
  ExpectRecord(a, -7, 0, "file:/tmp/a%20b");
  EXPECT_EQ(gReads, (std::vector<UID>{c, a})) << "each object reads its data when first instantiated";
  EXPECT_EQ(db_->NewUID(kRecordBoss), c + 1) << "UIDs are never given twice";
}

TEST_F(DataBaseTest, ObjectsWriteTheirDataBackAtTheLastRelease) {
  const UID a = MakeRecord(41, 0, "file:/x");
  EXPECT_EQ(host::LiveBossCount(kRecordBoss), 0u);
  ExpectRecord(a, 41, 0, "file:/x");
  EXPECT_EQ(gReads, (std::vector<UID>{a}));
}

TEST_F(DataBaseTest, PersistentPartsAddedToTheSessionSurviveARestart) {
  host::DeclareClass({kSessionBoss, true, {{IID_IRECORD, kRecordImpl}}});
  {
    host::QPtr<IRecord> record(GetExecutionContextSession(), IID_IRECORD);
    ASSERT_TRUE(record);
    record->number = 12;
    PreDirty(record.get());
    EXPECT_EQ(GetUID(record.get()), 1u);
    EXPECT_EQ(GetDataBase(record.get()), db_);
  }
  // The record was released at the end of the block, yet the mark set by PreDirty stays until the
  // restart.
  EXPECT_TRUE(db_->IsDirty(1));
  ASSERT_TRUE(host::RestartSession(host::SaveSession()));
  EXPECT_FALSE(db_->IsDirty(1));
  host::QPtr<IRecord> record(GetExecutionContextSession(), IID_IRECORD);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->number, 12);
}

TEST_F(DataBaseTest, DeletedObjectStillHeldLivesOnOutsideTheDatabase) {
  const UID a = MakeRecord(1, 0, "");
  host::QPtr<IRecord> held(static_cast<IRecord*>(db_->Instantiate(a, IID_IRECORD)));
  EXPECT_EQ(db_->DeleteUID(a), kSuccess);
  EXPECT_EQ(db_->DeleteUID(a), kFailure);
  EXPECT_EQ(GetDataBase(held.get()), nullptr);
  EXPECT_EQ(held->number, 1);
}

TEST_F(DataBaseTest, RestartRefusesBytesThatAreNotASavedDataBase) {
  const UID a = MakeRecord(5, 0, "file:/k");
  std::string saved = host::SaveSession();
  // Each variant breaks one thing: nothing at all, a start with no content, a wrong start, one
  // byte missing, one byte too many. The live session must survive each refusal.
  const std::string refused[] = {"", "HDB1", "XXXX" + saved.substr(4), saved.substr(0, saved.size() - 1),
                                 saved + "z"};
  for (const std::string& bytes : refused) EXPECT_FALSE(host::RestartSession(bytes)) << bytes.size();
  ExpectRecord(a, 5, 0, "file:/k");
  EXPECT_NE(GetExecutionContextSession(), nullptr);

  // A database whose first object is no session is refused the same way.
  std::string rootless = saved;
  ASSERT_EQ(rootless.substr(12, 4), std::string("\x01\0\0\0", 4)) << "UID 1 comes first";
  // The saved form starts with the 4-byte magic and the 4-byte next UID; the first object's UID is
  // at 12 and its class at 16, low byte first. The loop overwrites bytes 16 to 19 with the record
  // class.
  for (int i = 0; i < 4; ++i) rootless[16 + i] = static_cast<char>(kRecordBoss >> (8 * i));
  EXPECT_FALSE(host::RestartSession(rootless));
  EXPECT_NE(GetExecutionContextSession(), nullptr);
  ExpectRecord(a, 5, 0, "file:/k");
}

TEST_F(DataBaseTest, NewUIDOnlyForPersistentClasses) {
  EXPECT_EQ(db_->NewUID(kUtilsBoss), kInvalidUID);
  EXPECT_EQ(db_->NewUID(0x7E57FFFF), kInvalidUID);
  const UID a = db_->NewUID(kRecordBoss);
  EXPECT_EQ(db_->GetClass(a), kRecordBoss);
  // The UID is valid, but its class has no such interface, and asking for it gives null.
  EXPECT_EQ(db_->Instantiate(a, IID_IURIUTILS), nullptr);
}

}  // namespace

namespace {

// Saved bytes may carry any next UID; when the numbers run out, NewUID fails
// instead of wrapping round to 0 and to UIDs in use, whose records it would replace.
TEST_F(DataBaseTest, NewUIDFailsWhenTheNumbersRunOut) {
  const UID a = MakeRecord(5, 0, "file:/k");
  std::string saved = host::SaveSession();
  ASSERT_GE(saved.size(), 8u);
  // Four bytes of 0xFF read as 4294967295 in either byte order.
  saved.replace(4, 4, std::string(4, '\xFF'));  // the next UID, after the magic
  ASSERT_TRUE(host::RestartSession(saved));
  // The largest number is still handed out once; adding 1 to it would wrap to 0.
  EXPECT_EQ(db_->NewUID(kRecordBoss), 0xFFFFFFFFu);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(db_->NewUID(kRecordBoss), kInvalidUID) << i;
  EXPECT_EQ(db_->GetClass(1), kSessionBoss);
  ExpectRecord(a, 5, 0, "file:/k");
}

}  // namespace
