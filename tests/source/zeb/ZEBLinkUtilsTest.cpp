// The link utilities and the replace command: what an update from a linked
// resource file deletes and keeps, undo of it, the command's contents, the
// failures that run no command, and the link queries.
#include "source/components/zeb/ZEBLinkUtils.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Assert.h"
#include "platform/host/Document.h"
#include "platform/host/StreamUtil.h"
#include "platform/host/Workspace.h"
#include "source/components/zeb/ReplaceZEBLinkObjectCmd.h"
#include "source/components/zeb/ZEBResourceKinds.h"
#include "tests/source/zeb/ZEBLinkTestSupport.h"

namespace {

using host::CommandProcessor;
using host::QPtr;
using host::RefAttribute;

// The tests run link updates against a memory document and read the outcome from three places:
// which UIDs are still valid, what a link object's data holds, and which assert messages were
// logged. SetUp links one file, whose link object stands for three colors, and fetches the
// utilities. Replace then plays the part of an import that has just finished, and Surviving tells
// what the update left. To look inside the command, Record sets the host's beforeExecute hook,
// which copies the command's data into this struct; TearDown clears the hook, since it is reached
// through a global function and would outlast the test.
struct CommandContents {
  std::vector<UID> existing;
  std::vector<UID> added;
  UIDRef resource;
  bool seen = false;
};

class ZEBLinkUtilsTest : public zebtest::ZEBLinkTest {
 protected:
  // The document links to one file, whose link object stood for A, B and
  // C; a style uses C.
  void SetUp() override {
    ZEBLinkTest::SetUp();
    a_ = doc().AddColor(WideString(u"A"));
    b_ = doc().AddColor(WideString(u"B"));
    c_ = doc().AddColor(WideString(u"C"));
    // The fill color refers to C, so C is still in use when an update no longer lists it. That is
    // why the tests expect an update that brings nothing to delete A and B but not C.
    style_ = doc().AddStyle(kParagraphStyleElement, WideString(u"Uses C"), kInvalidUID,
                            {RefAttribute(kFillColorAttribute, c_)});
    d_ = doc().AddColor(WideString(u"D"));
    file_ = Write("linked.fvjb", "resources");
    linked_ = Link(file_, {a_, b_, c_});
    ASSERT_NE(linked_.link, kInvalidUID);
    // The smart pointer takes over the reference that QueryUtils returns, and TearDown drops it
    // before the base fixture is taken down.
    utils_.reset(static_cast<IZEBLinkUtils*>(UtilsBoss::QueryUtils(IID_IZEBLINKUTILS)));
    ASSERT_TRUE(utils_);
  }
  void TearDown() override {
    // The hook holds a pointer to a local of the test body, which is gone by now, so it must be
    // cleared before anything below can run another command.
    host::GetCommandControls().beforeExecute = nullptr;
    utils_.reset();
    ZEBLinkTest::TearDown();
  }

  // Even an empty list carries a database here, so Replace({}, {}) still reaches the document. A
  // default-built UIDList has none, which the test for missing command data relies on.
  UIDList List(const std::vector<UID>& uids, IDataBase* db = nullptr) {
    UIDList list(db ? db : doc().DataBase());
    for (UID uid : uids) list.Append(uid);
    return list;
  }
  bool Valid(UID uid) { return doc().DataBase()->IsValidUID(uid) != kFalse; }
  // Keeps the order of the input, so results can be compared with plain vectors written in that
  // order.
  std::vector<UID> Surviving(const std::vector<UID>& uids) {
    std::vector<UID> kept;
    for (UID uid : uids) {
      if (Valid(uid)) kept.push_back(uid);
    }
    return kept;
  }
  // `imported` is everything the file holds now and `added` the part of it that is new to the
  // document. The link object's own UIDs are not passed; the utilities reach them through the
  // resource.
  HostError Replace(const std::vector<UID>& imported, const std::vector<UID>& added) {
    return utils_->ReplaceLinkObjects(List(imported), List(added), linked_.resource);
  }
  // `contents` must outlive every command run while the hook is set. Each matching command
  // overwrites it, so it shows the last one.
  void Record(CommandContents* contents) {
    host::GetCommandControls().beforeExecute = [contents](ICommand* command) {
      QPtr<IUIDListData> existing(command, IID_IZEBEXISTINGUIDLISTDATA);
      QPtr<IUIDListData> added(command, IID_IZEBNEWUIDLISTDATA);
      QPtr<IUIDData> resource(command, IID_IUIDDATA);
      // A command that lacks one of the three data interfaces, or whose lists are unset, leaves
      // `contents` alone, so `seen` stays false unless a command with full data came by.
      if (!existing || !added || !resource || !existing->GetRef() || !added->GetRef()) return;
      *contents = {existing->GetRef()->UIDs(), added->GetRef()->UIDs(), resource->GetRef(), true};
    };
  }
  QPtr<IQzStream> FileStream(const FVFile& file) { return QPtr<IQzStream>(StreamUtil::CreateFileStreamRead(file)); }

  UID a_ = 0, b_ = 0, c_ = 0, d_ = 0, style_ = 0;
  FVFile file_;
  host::LinkedFile linked_;
  QPtr<IZEBLinkUtils> utils_;
};

TEST_F(ZEBLinkUtilsTest, AnUpdateDeletesWhatTheFileLostAndNothingElseUsesAndUndoBringsItBack) {
  struct Case {
    const char* what;
    std::vector<UID> imported, added;
    std::vector<UID> deleted;
  };
  // The link object stands for A, B and C. In the first case the import holds A and D, so B and C
  // are lost; the style keeps C and only B goes. In the last case all three are lost and C is kept
  // again, which leaves A and B to delete.
  const Case cases[] = {
      {"the file lost B and C and gained D", {a_, d_}, {d_}, {b_}},
      {"the file still holds all", {a_, b_, c_}, {}, {}},
      {"the file lost everything", {}, {}, {a_, b_}},
  };
  // The cases share one document, so each one that deletes something must be undone before the
  // next starts from the full set.
  for (const Case& c : cases) {
    const std::vector<UID> all{a_, b_, c_, d_, style_};
    ASSERT_EQ(Replace(c.imported, c.added), kSuccess) << c.what;
    std::vector<UID> expected;
    for (UID uid : all) {
      if (std::find(c.deleted.begin(), c.deleted.end(), uid) == c.deleted.end()) expected.push_back(uid);
    }
    EXPECT_EQ(Surviving(all), expected) << c.what;
    // The UID of a deleted color stays in the link data, so a later update can meet UIDs that are
    // no longer valid.
    EXPECT_EQ(UIDsOf(linked_.object), (std::vector<UID>{a_, b_, c_})) << "link data never changes: " << c.what;
    if (c.deleted.empty()) continue;
    EXPECT_EQ(CommandProcessor::UndoName(doc().DataBase()), "kReplaceZEBLinkObject");
    ASSERT_TRUE(CommandProcessor::Undo(doc().DataBase())) << c.what;
    EXPECT_EQ(Surviving(all), all) << c.what;
    EXPECT_EQ(doc().Swatch(WideString(u"B")), b_) << "B is back under its UID: " << c.what;
    // A valid UID does not show by itself that the swatch is listed again, so the workspace's
    // swatch list is asked as well.
    QPtr<ISwatchList> swatches(static_cast<ISwatchList*>(doc().Ref(doc().Workspace()).Instantiate(IID_ISWATCHLIST)));
    EXPECT_GE(swatches->Location(b_), 0) << c.what;
  }
  // The loop ended by undoing its last case, so this redo repeats that one: A and B go again and C
  // stays.
  ASSERT_TRUE(CommandProcessor::Redo(doc().DataBase()));
  EXPECT_FALSE(Valid(a_));
  EXPECT_FALSE(Valid(b_));
  EXPECT_TRUE(Valid(c_));
}

TEST_F(ZEBLinkUtilsTest, TheCommandGetsTheExistingAndTheNewItemsAndTheLinkResource) {
  CommandContents contents;
  Record(&contents);
  // The existing items are the imported ones without the added ones: {A, B} less {B} gives {A}.
  ASSERT_EQ(Replace({a_, b_}, {b_}), kSuccess);
  ASSERT_TRUE(contents.seen);
  EXPECT_EQ(contents.existing, (std::vector<UID>{a_}));
  EXPECT_EQ(contents.added, (std::vector<UID>{b_}));
  EXPECT_EQ(contents.resource, doc().Ref(linked_.resource));

  host::AssertLog::Clear();
  contents = {};
  const UID stranger = doc().AddColor(WideString(u"X"));
  // The stranger is in the added list but not in the imported one, so it cannot be taken out of
  // the latter. That is reported once, the command still runs, the existing items are {A, B, C}
  // less {B}, and the added list arrives whole.
  ASSERT_EQ(Replace({a_, b_, c_}, {b_, stranger}), kSuccess);
  EXPECT_EQ(contents.existing, (std::vector<UID>{a_, c_}));
  EXPECT_EQ(contents.added, (std::vector<UID>{b_, stranger}));
  EXPECT_EQ(host::AssertLog::Messages(), (std::vector<std::string>{"location >= 0"}));
}

TEST_F(ZEBLinkUtilsTest, ACommandWithoutItsDataEndsWithAnError) {
  {
    // No data is set on this command, so both of its lists are null when it runs.
    QPtr<ICommand> bare(CmdUtils::CreateCommand(kReplaceZEBLinkObjectCmdBoss));
    ASSERT_TRUE(bare);
    host::AssertLog::Clear();
    EXPECT_EQ(CmdUtils::ProcessCommand(bare.get()), kFailure);
    EXPECT_TRUE(host::AssertLog::Contains("existingUIDList != nil && newUIDList != nil"));
  }
  {
    QPtr<ICommand> noDataBase(CmdUtils::CreateCommand(kReplaceZEBLinkObjectCmdBoss));
    // This list is default-built and has no database. The database of the new list and that of the
    // resource reference do not stand in for it, so the command fails before it deletes anything.
    QPtr<IUIDListData>(noDataBase.get(), IID_IZEBEXISTINGUIDLISTDATA)->Set(new UIDList());
    QPtr<IUIDListData>(noDataBase.get(), IID_IZEBNEWUIDLISTDATA)->Set(new UIDList(List({a_, b_, c_})));
    QPtr<IUIDData>(noDataBase.get(), IID_IUIDDATA)->Set(doc().Ref(linked_.resource));
    host::AssertLog::Clear();
    EXPECT_EQ(CmdUtils::ProcessCommand(noDataBase.get()), kFailure);
    EXPECT_EQ(host::AssertLog::Messages(), (std::vector<std::string>{"db != nil"}));
  }
  // The temporary pointer lets go of the command at the end of this statement, while the name
  // lives on in its own pointer.
  std::unique_ptr<QzString> name(QPtr<ICommand>(CmdUtils::CreateCommand(kReplaceZEBLinkObjectCmdBoss))->CreateName());
  EXPECT_EQ(name->GetText(), WideString(u"kReplaceZEBLinkObject"));
  EXPECT_TRUE(Valid(a_) && Valid(b_) && Valid(c_));
}

TEST_F(ZEBLinkUtilsTest, AFailedUpdateRunsNoCommandAndLeavesTheLinksAsTheyWere) {
  host::MemoryDataBase bare;
  QPtr<IQzStream> linkedFile = FileStream(file_);
  QPtr<IQzStream> memory(host::CreateMemoryStreamRead("resources"));
  QPtr<IQzStream> unlinked = FileStream(Write("unlinked.fvjb", "resources"));
  const FVFile exportOnly = Write("export only.fvjb", "resources");
  // This gives the file a link resource in the document but no import link, so the lookup gets
  // past the resource and fails at the link.
  ASSERT_NE(host::LinkFile(doc().DataBase(), exportOnly, kZEBLinkObjectBoss, ILink::kExport).link, kInvalidUID);
  QPtr<IQzStream> exported = FileStream(exportOnly);
  QPtr<ILinkManager> manager(static_cast<ILinkManager*>(doc().RootRef().Instantiate(IID_ILINKMANAGER)));
  // Taken after the export link was made, so that the comparisons in the loop see only what the
  // failing calls might change.
  const std::vector<UID> resources = manager->GetResources();
  const std::vector<UID> links = manager->GetLinks();
  struct Case {
    const char* what;
    IQzStream* stream;
    IDataBase* db;
    const char* report;
  };
  // Each case supplies one thing more than the one before: a link manager, then a stream with file
  // data, then a link resource. The last still lacks an import link.
  const Case cases[] = {
      {"a database without a link manager", linkedFile.get(), &bare, nullptr},
      {"a stream without file data", memory.get(), doc().DataBase(), "iFileStreamData != nil"},
      {"a file the document does not link to", unlinked.get(), doc().DataBase(), "linkResourceUID != kInvalidUID"},
      {"a file with an export link only", exported.get(), doc().DataBase(), "No Import Link Found with Link Asset"},
  };
  for (const Case& c : cases) {
    host::AssertLog::Clear();
    // Set back for each case, so the count belongs to the one call below.
    host::GetCommandControls().processed = 0;
    EXPECT_EQ(utils_->UpdateAssetLinks(c.stream, List({a_, d_}, c.db), List({d_}, c.db), 0, 0), kFailure) << c.what;
    EXPECT_EQ(host::GetCommandControls().processed, 0) << c.what;
    if (c.report) {
      EXPECT_TRUE(host::AssertLog::Contains(c.report)) << c.what;
    }
    EXPECT_EQ(Surviving({a_, b_, c_}), (std::vector<UID>{a_, b_, c_})) << c.what;
    EXPECT_EQ(manager->GetResources(), resources) << c.what;
    EXPECT_EQ(manager->GetLinks(), links) << c.what;
  }

  // The same call with the linked file works, which shows that the failures above came from their
  // inputs. B and C are lost, the style keeps C, and one command deletes B.
  EXPECT_EQ(utils_->UpdateAssetLinks(linkedFile.get(), List({a_, d_}), List({d_}), 0, 0), kSuccess);
  EXPECT_EQ(host::GetCommandControls().processed, 1);
  EXPECT_EQ(Surviving({a_, b_, c_, d_}), (std::vector<UID>{a_, c_, d_}));
}

TEST_F(ZEBLinkUtilsTest, AResourceAnotherLinkObjectStandsForIsKept) {
  const host::LinkedFile second = Link(Write("second.fvjb", "resources"), {b_});
  ASSERT_NE(second.link, kInvalidUID);
  // B and C are lost to the first file. The second link object names B and the style uses C, so
  // nothing may go.
  ASSERT_EQ(Replace({a_}, {}), kSuccess);
  EXPECT_EQ(Surviving({a_, b_, c_}), (std::vector<UID>{a_, b_, c_})) << "B still has the second file's link";

  // A UID the link object names that is gone already is passed over.
  ASSERT_EQ(Kind(zeb::kSwatchesTypeID)->DeleteResource(doc().Ref(a_)), kSuccess);
  // A was deleted behind the link object's back and is still in its data. The update must skip it
  // without failing; B and C are kept for the same reasons as before.
  ASSERT_EQ(Replace({}, {}), kSuccess);
  EXPECT_EQ(Surviving({b_, c_}), (std::vector<UID>{b_, c_}));
}

TEST_F(ZEBLinkUtilsTest, LostStylesGoAndSwatchesTheyUseStayUntilTheyAreFree) {
  const UID body = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"), kInvalidUID,
                                  {RefAttribute(kFillColorAttribute, a_)});
  const host::LinkedFile styles = Link(Write("styles.fvjb", "resources"), {body, a_});
  std::vector<UID> links;
  ASSERT_TRUE(utils_->QueryLinksOfObject(doc().Ref(styles.object), ILink::kImport, links));
  // Use is judged by the state before the deletions. Body goes in this update, yet its fill color
  // still counts as a use of A.
  ASSERT_EQ(utils_->ReplaceLinkObjects(List({}), List({}), styles.resource), kSuccess);
  EXPECT_FALSE(Valid(body));
  EXPECT_TRUE(Valid(a_)) << "the style used it when the update began";
  // With Body gone no style uses A any longer. What keeps it now is the link object from SetUp,
  // which lists A, B and C.
  ASSERT_EQ(utils_->ReplaceLinkObjects(List({}), List({}), styles.resource), kSuccess);
  EXPECT_TRUE(Valid(a_)) << "the first file's link object stands for it too";
}

TEST_F(ZEBLinkUtilsTest, SingleQueriesFilterByTypeAndListQueriesStartAfresh) {
  // The same file is linked a second time, now for export, so one resource has two links of
  // different types, each with its own link object.
  const host::LinkedFile exported = host::LinkFile(doc().DataBase(), file_, kZEBLinkObjectBoss, ILink::kExport);
  // The made-up UID shows that a query replaces what the vector held and does not append to it.
  std::vector<UID> out{0x7777};
  EXPECT_TRUE(utils_->QueryLinksOfResource(doc().Ref(linked_.resource), ILink::kImport, out));
  EXPECT_EQ(out, (std::vector<UID>{linked_.link}));
  EXPECT_TRUE(utils_->QueryLinksOfResource(doc().Ref(linked_.resource), ILink::kExport, out));
  EXPECT_EQ(out, (std::vector<UID>{exported.link}));
  EXPECT_FALSE(utils_->QueryLinksOfObject(doc().Ref(linked_.object), ILink::kExport, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(utils_->QueryLinksOfObject(doc().Ref(exported.object), ILink::kExport, out));
  EXPECT_EQ(out, (std::vector<UID>{exported.link}));
  EXPECT_TRUE(utils_->QueryLinksOfType(doc().DataBase(), ILink::kImport, out));
  EXPECT_EQ(out, (std::vector<UID>{linked_.link}));

  host::MemoryDataBase bare;
  host::AssertLog::Clear();
  EXPECT_FALSE(utils_->QueryLinksOfResource(UIDRef(&bare, 1), ILink::kImport, out));
  EXPECT_FALSE(utils_->QueryLinksOfObject(UIDRef(&bare, 1), ILink::kImport, out));
  EXPECT_FALSE(utils_->QueryLinksOfType(&bare, ILink::kImport, out));
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>(3, "iLinkManager != nil"));

  UIDList list = List({0x7777});
  // A is no link resource and adds nothing. There is no type filter here, so both the import and
  // the export link of the resource come back.
  EXPECT_TRUE(utils_->QueryLinksOfResources(List({linked_.resource, a_}), list));
  EXPECT_EQ(list.UIDs(), (std::vector<UID>{linked_.link, exported.link})) << "of every type";
  EXPECT_FALSE(utils_->QueryLinksOfResources(List({a_}), list));
  EXPECT_TRUE(list.IsEmpty());
  // The links follow the order of the objects passed in, here the exported one first.
  EXPECT_TRUE(utils_->QueryLinksOfObjects(List({exported.object, linked_.object}), list));
  EXPECT_EQ(list.UIDs(), (std::vector<UID>{exported.link, linked_.link}));
  // Filled again so that the empty result below proves the list is cleared even when the database
  // has no link manager.
  list = List({0x7777});
  EXPECT_FALSE(utils_->QueryLinksOfObjects(List({a_}, &bare), list));
  EXPECT_TRUE(list.IsEmpty());
}

TEST_F(ZEBLinkUtilsTest, OnlyAReachableResourceWithOneUpToDateImportLinkIsAnImportedLinkResource) {
  const host::LinkedFile twice = Link(Write("twice.fvjb", "x"));
  // A second link to the same file reuses its resource, which therefore has two import links and
  // does not count.
  const host::LinkedFile again = host::LinkFile(doc().DataBase(), File("twice.fvjb"), kZEBLinkObjectBoss);
  ASSERT_EQ(again.resource, twice.resource);
  const host::LinkedFile unreachable = Link(Write("unreachable.fvjb", "x"));
  // Resource and link keep separate status values. This spoils the resource, while the stale case
  // below leaves its resource alone and changes only the link.
  Resource(unreachable.resource)->SetStatus(2);
  const host::LinkedFile stale = Link(Write("stale.fvjb", "x"));
  LinkOf(stale.link)->SetStatus(1);
  struct Case {
    const char* what;
    std::vector<UID> items;
    bool answer;
  };
  // One qualifying item is enough, whatever else is in the list, and an empty list answers no.
  const Case cases[] = {
      {"not a link resource", {a_, linked_.object}, false},
      {"a resource with status 2", {unreachable.resource}, false},
      {"a resource with two import links", {twice.resource}, false},
      {"a single link with status 1", {stale.resource}, false},
      {"a single up-to-date link", {linked_.resource}, true},
      {"one among others", {a_, stale.resource, linked_.resource}, true},
      {"none", {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils_->HasImportedLinkResource(List(c.items)) != kFalse, c.answer) << c.what;
  }
}

TEST_F(ZEBLinkUtilsTest, TheOperationsThatWouldRepointLinkObjectsDoNothing) {
  // Unlike the list queries, which clear their output, these calls must leave the made-up UID in
  // place.
  UIDList out = List({0x7777});
  bool16 changed = kTrue;
  EXPECT_FALSE(utils_->UpdateLinkObjects(List({a_}), &changed, List({linked_.object})));
  EXPECT_FALSE(utils_->GetLinkObjects(List({a_}), out));
  host::AssertLog::Clear();
  EXPECT_FALSE(utils_->GetLinkResources(List({a_}), out));
  EXPECT_TRUE(host::AssertLog::Messages().empty());
  // An empty source list is the one input here that is reported; the call with A just fails
  // quietly.
  EXPECT_FALSE(utils_->GetLinkResources(List({}), out));
  EXPECT_EQ(host::AssertLog::Messages(), (std::vector<std::string>{"sourceItemList.Length() > 0"}));
  EXPECT_EQ(out.UIDs(), (std::vector<UID>{0x7777}));
  // The call returns nothing, so the link object's data is the only place where a change could
  // show.
  utils_->SetLinkObjectResources(List({d_}), doc().Ref(linked_.object));
  EXPECT_EQ(UIDsOf(linked_.object), (std::vector<UID>{a_, b_, c_}));
}

}  // namespace
