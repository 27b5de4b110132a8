// The job-bag model: assets, open actions and role, written through to a
// folder package or a manifest file, and undone when the write fails.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/zeblib/JobBagTestSupport.h"
#include "tests/zeblib/MemoryStreams.h"
#include "zeblib/JobBag.h"
#include "zeblib/JobBagImpl.h"
#include "zeblib/Manifest.h"
#include "zeblib/OpenActionImpl.h"

namespace zeblib {

using vendra::tqs::TqPath;
using vendra::tqs::TqString;

namespace {

namespace fs = std::filesystem;
using testsupport::EntryPath;
using testsupport::FileSizeLimit;
using testsupport::FileURI;
using testsupport::FourCC;
using testsupport::ReadFile;
using testsupport::WriteFile;
using vendra::tqs::UTF8ToTqString;

TqString T(const std::string& utf8) { return UTF8ToTqString(utf8); }
// Lets a URI be passed where an asset text is expected, in its full written form.
TqString T(const URI& uri) { return T(uri.ToString()); }

// Each action carries the single parameter page="1", the same as the one in the manifest that
// Manifest() builds.
SmartPtr<OpenAction> MakeAction(const std::string& verb) {
  auto data = MakeSmart<OpenActionDataImpl>();
  data->SetParameter(T("page"), T("1"));
  return MakeSmart<OpenActionImpl>(T(verb), std::move(data));
}

// Open-action data as the host side may implement it: it takes any name.
class LooseData : public OpenActionData {
 public:
  bool IsEmpty() const override { return pairs_.empty(); }
  // Relies on GetParameter accepting a null value pointer.
  bool HasParameter(const TqString& name) const override { return GetParameter(name, nullptr); }
  bool GetParameter(const TqString& name, TqString* value) const override {
    for (const auto& [n, v] : pairs_) {
      // The first pair with the name wins, which matters because SetParameter may store a name
      // twice.
      if (n == name) {
        if (value) *value = v;
        return true;
      }
    }
    return false;
  }
  uint32_t GetParameterCount() const override { return static_cast<uint32_t>(pairs_.size()); }
  bool GetParameterAt(uint32_t index, TqString* name, TqString* value) const override {
    if (index >= pairs_.size()) return false;
    *name = pairs_[index].first;
    *value = pairs_[index].second;
    return true;
  }
  bool SetParameter(const TqString& name, const TqString& value) override {
    // Appends without checking the name or looking for an earlier pair. That is what lets a test
    // bring in names that OpenActionDataImpl would refuse.
    pairs_.emplace_back(name, value);
    return true;
  }
  bool RemoveParameter(const TqString&) override { return false; }
  void ClearParameters() override { pairs_.clear(); }

 private:
  std::vector<std::pair<TqString, TqString>> pairs_;
};

// The manifest a job bag would write: a snapshot of everything it holds.
std::string Snapshot(const JobBag& jobBag) {
  // Writing to memory turns the whole state into one string, so a test can compare two strings to
  // find a change in the role, assets or actions. EXPECT is used because ASSERT needs a function
  // that returns void.
  auto stream = MakeSmart<testsupport::MemoryOutputStream>();
  EXPECT_EQ(WriteManifest(&jobBag, stream.Get()), kResultOk);
  return stream->Data();
}

// Every file and folder below `root`, with the contents of the files.
std::map<std::string, std::string> DiskSnapshot(const fs::path& root) {
  // The map sorts by path, so two snapshots compare equal however the folders were listed. Folders
  // get a marker of their own, which makes a new empty folder or a folder in place of a file show
  // up as a difference.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    files[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
  }
  return files;
}

// The entries go in as raw markup, so callers write asset texts in their percent-coded form. Every
// manifest built here has one open action, which is why action counts in the tests start at 1.
std::string Manifest(const std::string& entries) {
  return "<?xml version=\"1.0\"?>\n<?vfd JobBagVersion=\"1.0\"?>\n<JobBag role=\"proof\">"
         "<OpenActions><OpenAction verb=\"open\" page=\"1\"/></OpenActions>" +
         entries + "</JobBag>\n";
}

// The bag starts with a.png, sub/in.png and a manifest that lists only a.png as "a1". The other
// files lie beside the bag: two named logo.png with different contents, and "victim", which
// "../victim" would reach from inside.
class JobBagTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    bag_ = dir() / "bag";
    WriteFile(bag_ / "a.png", "image a");
    WriteFile(bag_ / "sub" / "in.png", "inside");
    WriteFile(dir() / "outside" / "logo.png", "logo one");
    WriteFile(dir() / "other" / "logo.png", "logo two");
    WriteFile(dir() / "victim", "keep me");
    WriteFile(bag_ / "Manifest.fvjb", Manifest("<Entry id=\"a1\" asset=\"a.png\"/>"));
  }

  // Reads the bag from disk again on each call, so tests also use it to check what was really
  // saved.
  SmartPtr<JobBag> OpenBag() { return JobBag::Open(FileURI(bag_), 0); }

  std::vector<std::string> AssetTexts(const JobBag& jobBag) {
    std::vector<std::string> texts;
    TqString asset;
    // GetAsset returns false for the first index past the end, which ends the loop. The null
    // pointers skip the id and the category.
    for (uint32_t i = 0; jobBag.GetAsset(i, nullptr, &asset, nullptr); ++i) {
      texts.push_back(ToUTF8(asset));
    }
    return texts;
  }

  fs::path bag_;
};

TEST_F(JobBagTest, OpenActionDataKeepsOrderAndTakesOnlyXMLNames) {
  auto data = MakeSmart<OpenActionDataImpl>();
  EXPECT_TRUE(data->IsEmpty());
  EXPECT_TRUE(data->SetParameter(T("a"), T("1")));
  EXPECT_TRUE(data->SetParameter(T("b"), T("2")));
  // Setting a name again replaces its value in place: "a" keeps index 0 and now holds "3", and the
  // count stays at 2.
  EXPECT_TRUE(data->SetParameter(T("a"), T("3")));
  TqString name, value;
  ASSERT_TRUE(data->GetParameterAt(0, &name, &value));
  EXPECT_EQ(name, T("a"));
  EXPECT_EQ(value, T("3"));
  EXPECT_FALSE(data->GetParameterAt(2, &name, &value));
  EXPECT_FALSE(data->RemoveParameter(T("missing")));
  EXPECT_TRUE(data->RemoveParameter(T("a")));
  ASSERT_TRUE(data->GetParameterAt(0, &name, &value));
  // After "a" is removed, "b" moves up from index 1 to 0.
  EXPECT_EQ(name, T("b"));
  EXPECT_FALSE(data->GetParameter(T("a"), &value));
  data->ClearParameters();
  EXPECT_EQ(data->GetParameterCount(), 0u);

  // Names beyond ASCII are allowed, and "xmlnsx" passes because only the exact name "xmlns" is
  // barred.
  for (const char* good : {"a", "_x", "a-b.c9", "\xC3\xA9t\xC3\xA9", "verb", "xmlnsx"}) {
    EXPECT_TRUE(IsValidParameterName(T(good))) << good;
  }
  // The last text would close the attribute and the element and begin an Entry of its own if it
  // were written out as it stands.
  for (const char* bad : {"", "1a", "-a", ".a", "a:b", "xmlns", "a b", "a\"b", "a=",
                          "x=\"1\"/><Entry id=\"e\" asset=\"..%2Fsecret"}) {
    EXPECT_FALSE(IsValidParameterName(T(bad))) << bad;
    EXPECT_FALSE(data->SetParameter(T(bad), T("v"))) << bad;
  }
  // The data was cleared above, so being empty shows that none of the refused names was stored.
  EXPECT_TRUE(data->IsEmpty());
}

TEST_F(JobBagTest, MarkupInParameterNamesNeverReachesTheManifest) {
  SmartPtr<JobBag> jobBag = OpenBag();
  ASSERT_TRUE(jobBag);
  const std::string injected = "x=\"1\"/><Entry id=\"e\" asset=\"..%2Fvictim";
  auto loose = MakeSmart<LooseData>();
  // LooseData takes the name without complaint, so the check has to happen in the job bag itself.
  loose->SetParameter(T(injected), T("v"));
  EXPECT_EQ(jobBag->AddOpenAction(MakeSmart<OpenActionImpl>(T("go"), loose)),
            kResultInvalidArgument);
  EXPECT_EQ(jobBag->SetOpenAction(0, MakeSmart<OpenActionImpl>(T("go"), loose)),
            kResultInvalidArgument);
  // The one action is the one from the manifest: neither refused call added or replaced anything.
  EXPECT_EQ(jobBag->GetOpenActionCount(), 1u);

  // Names changed after the action was added are left out when writing.
  auto later = MakeSmart<LooseData>();
  // The action is accepted while its data is still empty. The test keeps its pointer to that data
  // and adds the names afterwards, past the check made here.
  ASSERT_EQ(jobBag->AddOpenAction(MakeSmart<OpenActionImpl>(T("go"), later)), kResultOk);
  later->SetParameter(T(injected), T("v"));
  later->SetParameter(T("kept"), T("yes"));
  // Any change saves the whole manifest, so setting the role is enough to write out the altered
  // action.
  ASSERT_EQ(jobBag->SetRole(T("changed")), kResultOk);
  SmartPtr<JobBag> reread = OpenBag();
  ASSERT_TRUE(reread);
  EXPECT_EQ(AssetTexts(*reread), std::vector<std::string>{"a.png"});
  ASSERT_EQ(reread->GetOpenActionCount(), 2u);
  // Of the two names set later only "kept" was written, and no extra Entry appeared among the
  // assets.
  EXPECT_EQ(reread->GetOpenAction(1)->GetData()->GetParameterCount(), 1u);
}

// With no package or manifest behind it, the job bag stores an asset text as given, even
// "../anything" with copying asked for, and the delete flag has no file to act on. Duplicate ids
// and bad indexes are still refused.
TEST_F(JobBagTest, JobBagWithoutStorageChangesOnlyInMemory) {
  SmartPtr<JobBagImpl> jobBag = JobBagImpl::CreateEmpty();
  uint32_t index = 99;
  ASSERT_EQ(jobBag->AddAsset(T("x"), T("../anything"), true, T("c"), &index), kResultOk);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(AssetTexts(*jobBag), std::vector<std::string>{"../anything"});
  EXPECT_EQ(jobBag->AddAsset(T("x"), T("y"), false, TqString(), &index), kResultDuplicateId);
  EXPECT_EQ(index, 0u);
  EXPECT_FALSE(jobBag->GetLocation(nullptr, nullptr));
  EXPECT_EQ(jobBag->RemoveAsset(0, true), kResultOk);
  EXPECT_EQ(jobBag->RemoveAsset(0, true), kResultItemNotFound);
  EXPECT_FALSE(jobBag->GetOpenAction(0));
  EXPECT_FALSE(jobBag->GetAsset(0, nullptr, nullptr, nullptr));
  // The list is empty, so 0 is already past the end; SetOpenAction replaces an action and does not
  // append one.
  EXPECT_EQ(jobBag->SetOpenAction(0, MakeAction("open")), kResultInvalidArgument);
}

TEST_F(JobBagTest, CopyingAnOutsideFileKeepsItsDataTimeAndCodes) {
  const fs::path source = dir() / "outside" / "logo.png";
  vendra::tqs::TqFile file(T(source.string()));
  // The time and both codes are set on the source before the copy, so finding them on the new
  // entry shows they were carried over.
  ASSERT_TRUE(file.SetAttribute(vendra::tqs::TqTimeAttribute::kModified,
                                testsupport::FileTimeOf(1262304000)));  // 2010-01-01
  ASSERT_TRUE(file.SetAttribute(vendra::tqs::TqOSTypeAttribute::kType, FourCC("PNGf")));
  ASSERT_TRUE(file.SetAttribute(vendra::tqs::TqOSTypeAttribute::kCreator, FourCC("8BIM")));

  SmartPtr<JobBag> jobBag = OpenBag();
  ASSERT_TRUE(jobBag);
  uint32_t index = 0;
  ASSERT_EQ(jobBag->AddAsset(T("logo"), T(FileURI(source)), true, T("img"), &index), kResultOk);
  // The asset from the manifest holds index 0, so the new one gets 1.
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(ReadFile(bag_ / "logo.png"), "logo one");
  EXPECT_EQ(testsupport::ModifiedSeconds(bag_ / "logo.png"), 1262304000);
  EntryInfo info;
  ASSERT_EQ(jobBag->GetPackage()->GetEntryInfo(EntryPath("logo.png"), &info), kResultOk);
  EXPECT_EQ(info.type, FourCC("PNGf"));
  EXPECT_EQ(info.creator, FourCC("8BIM"));
  // The search covers two neighbouring attributes, so it also fixes their order. The stored text
  // is the name inside the bag, not the URI of the source.
  EXPECT_NE(ReadFile(bag_ / "Manifest.fvjb").find("asset=\"logo.png\" userCategory=\"img\""),
            std::string::npos);

  // A second file of the same name gets a name of its own, in any case.
  WriteFile(dir() / "third" / "LOGO.png", "logo three");
  ASSERT_EQ(jobBag->AddAsset(T("logo-b"), T(FileURI(dir() / "other" / "logo.png")), true,
                             TqString(), nullptr), kResultOk);
  // Names are compared without case, but the spelling of the source is kept. LOGO.png clashes with
  // logo.png and LOGO2.png would clash with logo2.png, so the copy becomes LOGO3.png.
  ASSERT_EQ(jobBag->AddAsset(T("logo-c"), T(FileURI(dir() / "third" / "LOGO.png")), true,
                             TqString(), nullptr), kResultOk);
  EXPECT_EQ(ReadFile(bag_ / "logo.png"), "logo one");
  EXPECT_EQ(ReadFile(bag_ / "logo2.png"), "logo two");
  EXPECT_EQ(ReadFile(bag_ / "LOGO3.png"), "logo three");

  SmartPtr<JobBag> reread = OpenBag();
  ASSERT_TRUE(reread);
  EXPECT_EQ(AssetTexts(*reread),
            (std::vector<std::string>{"a.png", "logo.png", "logo2.png", "LOGO3.png"}));
  // The six are a.png, sub, the manifest and the three copied logos.
  EXPECT_EQ(reread->GetPackage()->GetChildCount(TqPath()), 6u);
}

TEST_F(JobBagTest, AddAssetWorksOutTheStoredText) {
  SmartPtr<JobBag> jobBag = OpenBag();
  ASSERT_TRUE(jobBag);
  // Taken before the refused calls, to show that none of them leaves a file behind or touches the
  // manifest.
  const auto before = DiskSnapshot(dir());
  EXPECT_EQ(jobBag->AddAsset(T("a1"), T("other.png"), false, TqString(), nullptr),
            kResultDuplicateId);
  // With the third argument true, a relative text must name an entry that exists. With false it is
  // stored unchecked, as other tests do with names that have no file.
  EXPECT_EQ(jobBag->AddAsset(T("r"), T("missing.png"), true, TqString(), nullptr),
            kResultEntryNotFound);
  // The source cannot be read, and no empty none.png may stay in the bag from the attempt.
  EXPECT_EQ(jobBag->AddAsset(T("m"), T(FileURI(dir() / "outside" / "none.png")), true,
                             TqString(), nullptr), kResultNoStream);
  EXPECT_EQ(DiskSnapshot(dir()), before);
  EXPECT_EQ(jobBag->GetAssetCount(), 1u);

  const URI outside = FileURI(dir() / "outside" / "logo.png");
  // The file already lies in the bag, so its absolute URI is shortened to "sub/in.png" even though
  // no copy is asked for.
  ASSERT_EQ(jobBag->AddAsset(T("in"), T(FileURI(bag_ / "sub" / "in.png")), false, TqString(),
                             nullptr), kResultOk);
  // Asking for a copy of something already inside makes no second file; the text stays as it was.
  ASSERT_EQ(jobBag->AddAsset(T("rel"), T("sub/in.png"), true, TqString(), nullptr), kResultOk);
  // An outside file that is not copied keeps its full URI as its text.
  ASSERT_EQ(jobBag->AddAsset(T("out"), T(outside), false, TqString(), nullptr), kResultOk);
  EXPECT_EQ(AssetTexts(*jobBag),
            (std::vector<std::string>{"a.png", "sub/in.png", "sub/in.png", outside.ToString()}));
  EXPECT_EQ(AssetTexts(*OpenBag()), AssetTexts(*jobBag));
}

TEST_F(JobBagTest, RemoveAssetDeletesOnlyInsideFiles) {
  SmartPtr<JobBag> jobBag = OpenBag();
  ASSERT_TRUE(jobBag);
  const URI outside = FileURI(dir() / "outside" / "logo.png");
  ASSERT_EQ(jobBag->AddAsset(T("out"), T(outside), false, TqString(), nullptr), kResultOk);
  // An absolute URI inside the job bag removes its entry by its relative path.
  ASSERT_EQ(jobBag->AddAsset(T("abs"), T("x"), false, TqString(), nullptr), kResultOk);
  const TqString insideURI = T(FileURI(bag_ / "sub" / "in.png"));
  ASSERT_EQ(jobBag->SetAsset(2, nullptr, &insideURI, nullptr), kResultOk);

  EXPECT_EQ(jobBag->RemoveAssetById(T("none"), true), kResultItemNotFound);
  EXPECT_EQ(jobBag->RemoveAsset(3, true), kResultItemNotFound);
  // Deleting was asked for, but the file lies outside the bag: the entry leaves the list, and the
  // file stays.
  ASSERT_EQ(jobBag->RemoveAssetById(T("out"), true), kResultOk);
  EXPECT_EQ(ReadFile(dir() / "outside" / "logo.png"), "logo one");
  ASSERT_EQ(jobBag->RemoveAssetById(T("abs"), true), kResultOk);
  EXPECT_FALSE(fs::exists(bag_ / "sub" / "in.png"));
  ASSERT_EQ(jobBag->RemoveAsset(0, true), kResultOk);
  EXPECT_FALSE(fs::exists(bag_ / "a.png"));
  EXPECT_EQ(ReadFile(bag_ / "Manifest.fvjb").find("<Entry"), std::string::npos);
  EXPECT_EQ(OpenBag()->GetAssetCount(), 0u);
}

TEST_F(JobBagTest, HostileAssetTextsReachNothingOutside) {
  const fs::path victim = dir() / "victim";
  WriteFile(bag_ / "50%", "percent");
  // Percent codes are decoded when the manifest is read. Entry 3 becomes "sub/../../victim", which
  // goes into sub, back to the bag, up beside it and so to the real victim file. Entry 7 is
  // different: its percent sign has no hex digits after it and stays an ordinary character.
  WriteFile(bag_ / "Manifest.fvjb",
            Manifest("<Entry id=\"1\" asset=\"..%2Fvictim\"/>"
                     "<Entry id=\"2\" asset=\"" + victim.string() + "\"/>"
                     "<Entry id=\"3\" asset=\"sub%2F..%2F..%2Fvictim\"/>"
                     "<Entry id=\"4\" asset=\"%2e%2e%2Fvictim\"/>"
                     "<Entry id=\"5\" asset=\"sub%2F%2F..%2Fvictim\"/>"
                     "<Entry id=\"6\" asset=\"..%2F\"/>"
                     "<Entry id=\"7\" asset=\"50%\"/>"));
  SmartPtr<JobBag> jobBag = OpenBag();
  ASSERT_TRUE(jobBag);
  ASSERT_EQ(jobBag->GetAssetCount(), 7u);
  // Covers the first six entries, which must not resolve at all; the seventh is checked on its own
  // below.
  for (uint32_t i = 0; i < 6; ++i) {
    TqString asset;
    jobBag->GetAsset(i, nullptr, &asset, nullptr);
    SCOPED_TRACE(ToUTF8(asset));
    URI uri;
    bool inside = true;
    EXPECT_EQ(jobBag->ResolveAssetURI(asset, &uri, &inside), kResultCannotResolve);
  }
  URI percent;
  bool inside = false;
  ASSERT_EQ(jobBag->ResolveAssetURI(T("50%"), &percent, &inside), kResultOk);
  EXPECT_TRUE(inside);
  EXPECT_EQ(percent, FileURI(bag_ / "50%"));

  while (jobBag->GetAssetCount() > 1) ASSERT_EQ(jobBag->RemoveAsset(0, true), kResultOk);
  // The loop removed index 0 again and again, as the rest move up each time. Deleting was asked
  // for each time, yet each call only dropped the entry from the list.
  EXPECT_EQ(ReadFile(victim), "keep me");
  ASSERT_EQ(jobBag->RemoveAsset(0, true), kResultOk);
  EXPECT_FALSE(fs::exists(bag_ / "50%"));
  EXPECT_EQ(OpenBag()->GetAssetCount(), 0u);

  // A coded null character makes the whole manifest unreadable, so no job bag is returned, rather
  // than one without that entry.
  WriteFile(bag_ / "Manifest.fvjb", Manifest("<Entry id=\"n\" asset=\"a%00b\"/>"));
  EXPECT_FALSE(OpenBag());
}

// By its path "linked/notes.txt" lies in the bag, but the link leads to a file elsewhere. Unlike
// an asset with an outside URI, this one makes the removal fail, so the entry stays in the list as
// well.
TEST_F(JobBagTest, AssetsBehindLinksInTheFolderAreNeverDeleted) {
  const fs::path victim = dir() / "elsewhere" / "notes.txt";
  WriteFile(victim, "keep me");
  fs::create_directory_symlink(dir() / "elsewhere", bag_ / "linked");
  WriteFile(bag_ / "Manifest.fvjb", Manifest("<Entry id=\"1\" asset=\"linked%2Fnotes.txt\"/>"));
  SmartPtr<JobBag> jobBag = OpenBag();
  ASSERT_TRUE(jobBag);
  EXPECT_NE(jobBag->RemoveAsset(0, true), kResultOk);
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_EQ(jobBag->GetAssetCount(), 1u);
}

TEST_F(JobBagTest, SetAssetAndFindAsset) {
  SmartPtr<JobBag> jobBag = OpenBag();
  ASSERT_TRUE(jobBag);
  ASSERT_EQ(jobBag->AddAsset(T("b"), T("sub/in.png"), false, T("old"), nullptr), kResultOk);
  const TqString category = T("new");
  // A null pointer means that the field is left as it is, so only the category changes here.
  ASSERT_EQ(jobBag->SetAsset(1, nullptr, nullptr, &category), kResultOk);
  TqString id, asset, cat;
  ASSERT_TRUE(jobBag->GetAsset(1, &id, &asset, &cat));
  EXPECT_EQ(id, T("b"));
  EXPECT_EQ(asset, T("sub/in.png"));
  EXPECT_EQ(cat, T("new"));
  const TqString clash = T("a1");
  EXPECT_EQ(jobBag->SetAsset(1, &clash, nullptr, nullptr), kResultDuplicateId);
  EXPECT_EQ(jobBag->SetAsset(2, nullptr, nullptr, &category), kResultItemNotFound);
  const TqString same = T("b");
  // An asset may be given its own id again; only the id of another asset counts as a duplicate.
  EXPECT_EQ(jobBag->SetAsset(1, &same, nullptr, nullptr), kResultOk);

  uint32_t index = 99;
  // References are matched without case, whereas ids must match exactly: "B" does not find "b"
  // further down.
  EXPECT_TRUE(jobBag->FindAssetByReference(T("A.PNG"), &index));
  EXPECT_EQ(index, 0u);
  // The absolute URI is matched through its path inside the bag, so it finds the asset stored as
  // "sub/in.png".
  EXPECT_TRUE(jobBag->FindAssetByReference(T(FileURI(bag_ / "SUB" / "IN.png")), &index));
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(jobBag->FindAssetByReference(T("c.png"), &index));
  EXPECT_TRUE(jobBag->FindAssetById(T("b"), &index));
  EXPECT_FALSE(jobBag->FindAssetById(T("B"), nullptr));

  EXPECT_TRUE(jobBag->Contains(FileURI(bag_ / "a.png"), nullptr));
  bool exists = true;
  EXPECT_FALSE(jobBag->Contains(FileURI(dir() / "outside" / "none.png"), &exists));
  EXPECT_FALSE(exists);
}

// The look-up by reference is indexed once it is first used; every change
// to the list after that must show in it, the first match in list order
// still winning, and a change that fails must leave the look-up as it was.
TEST_F(JobBagTest, FindAssetByReferenceFollowsEveryChangeOfTheList) {
  SmartPtr<JobBag> jobBag = OpenBag();  // holds "a.png" at 0
  ASSERT_TRUE(jobBag);
  // "A.PNG" equals "a.png" without case, so two assets now match one reference and the order
  // between them can be tested.
  ASSERT_EQ(jobBag->AddAsset(T("b"), T("A.PNG"), false, TqString(), nullptr), kResultOk);
  ASSERT_EQ(jobBag->AddAsset(T("c"), T("c.png"), false, TqString(), nullptr), kResultOk);
  auto find = [&jobBag](const char* reference) {
    // Gives the index found, or -1 for no match, so that each step below can be checked in one
    // line.
    uint32_t index = 0;
    return jobBag->FindAssetByReference(T(reference), &index) ? static_cast<int>(index) : -1;
  };
  EXPECT_EQ(find("a.PNG"), 0);  // the first of two that match
  EXPECT_EQ(find("C.png"), 2);

  const TqString moved = T("d.png");
  ASSERT_EQ(jobBag->SetAsset(0, nullptr, &moved, nullptr), kResultOk);
  // Index 0 no longer matches, so the second asset must take over: the look-up has to remember
  // later matches too, not just the first.
  EXPECT_EQ(find("a.png"), 1);
  EXPECT_EQ(find("D.PNG"), 0);
  const TqString back = T("a.png");
  ASSERT_EQ(jobBag->SetAsset(0, nullptr, &back, nullptr), kResultOk);
  // The asset at 0 wins again although its text was set after the one at 1. Position in the list
  // decides, not the order in which texts came in.
  EXPECT_EQ(find("A.png"), 0);

  ASSERT_EQ(jobBag->RemoveAsset(0, false), kResultOk);
  // Removing index 0 shifts all later positions down by one, and the look-up has to follow:
  // "A.PNG" goes from 1 to 0 and "c.png" from 2 to 1.
  EXPECT_EQ(find("a.png"), 0);  // "A.PNG", moved up
  EXPECT_EQ(find("c.png"), 1);
  ASSERT_EQ(jobBag->AddAsset(T("e"), T("e.png"), false, TqString(), nullptr), kResultOk);
  EXPECT_EQ(find("E.png"), 2);
  EXPECT_EQ(find("d.png"), -1);

  // The manifest cannot be written while a folder stands in its place.
  fs::remove(bag_ / "Manifest.fvjb");
  fs::create_directory(bag_ / "Manifest.fvjb");
  // The open job bag still works from memory, so each change begins as usual and fails only on
  // saving. The look-ups below must then give the same indexes as before.
  EXPECT_TRUE(jobBag->SetAsset(1, nullptr, &moved, nullptr).Failed());
  EXPECT_TRUE(jobBag->AddAsset(T("f"), T("f.png"), false, TqString(), nullptr).Failed());
  EXPECT_TRUE(jobBag->RemoveAsset(0, false).Failed());
  EXPECT_EQ(find("c.png"), 1);
  EXPECT_EQ(find("d.png"), -1);
  EXPECT_EQ(find("f.png"), -1);
  EXPECT_EQ(find("a.png"), 0);
}

// The look-up by id is indexed as well: a manifest may name one id twice,
// and then the first stays the one found, through every change of the list
// and every change that fails.
TEST_F(JobBagTest, FindAssetByIdFollowsEveryChangeOfTheList) {
  // The id "x" is doubled in the manifest text because AddAsset would refuse the second one. The
  // list is a1, x, x, and "b" is added at index 3.
  WriteFile(bag_ / "Manifest.fvjb",
            Manifest("<Entry id=\"a1\" asset=\"a.png\"/><Entry id=\"x\" asset=\"x1.png\"/>"
                     "<Entry id=\"x\" asset=\"x2.png\"/>"));
  SmartPtr<JobBag> jobBag = OpenBag();
  ASSERT_TRUE(jobBag);
  auto find = [&jobBag](const char* id) {
    uint32_t index = 0;
    return jobBag->FindAssetById(T(id), &index) ? static_cast<int>(index) : -1;
  };
  EXPECT_EQ(find("x"), 1);  // the first of two
  ASSERT_EQ(jobBag->AddAsset(T("b"), T("b.png"), false, TqString(), nullptr), kResultOk);
  EXPECT_EQ(find("b"), 3);
  EXPECT_EQ(jobBag->AddAsset(T("b"), T("other.png"), false, TqString(), nullptr), kResultDuplicateId);
  // The id is taken, whether one asset or two already have it.
  EXPECT_EQ(jobBag->AddAsset(T("x"), T("other.png"), false, TqString(), nullptr), kResultDuplicateId);

  const TqString y = T("y");
  ASSERT_EQ(jobBag->SetAsset(1, &y, nullptr, nullptr), kResultOk);
  // Renaming the first "x" uncovers the second, which moves the answer from 1 to 2.
  EXPECT_EQ(find("x"), 2);
  EXPECT_EQ(find("y"), 1);
  EXPECT_EQ(jobBag->SetAsset(3, &y, nullptr, nullptr), kResultDuplicateId);
  // Without a1 the list is y, x, b, so each index found is one lower than before.
  ASSERT_EQ(jobBag->RemoveAsset(0, false), kResultOk);
  EXPECT_EQ(find("y"), 0);
  EXPECT_EQ(find("x"), 1);
  EXPECT_EQ(find("b"), 2);
  EXPECT_EQ(find("a1"), -1);

  // The manifest cannot be written while a folder stands in its place.
  fs::remove(bag_ / "Manifest.fvjb");
  fs::create_directory(bag_ / "Manifest.fvjb");
  const TqString z = T("z");
  EXPECT_TRUE(jobBag->SetAsset(0, &z, nullptr, nullptr).Failed());
  EXPECT_TRUE(jobBag->AddAsset(T("f"), T("f.png"), false, TqString(), nullptr).Failed());
  EXPECT_TRUE(jobBag->RemoveAsset(0, false).Failed());
  // Neither the new id of the failed rename nor that of the failed addition may be found, and the
  // failed removal must not have shifted any index.
  EXPECT_EQ(find("z"), -1);
  EXPECT_EQ(find("f"), -1);
  EXPECT_EQ(find("y"), 0);
  EXPECT_EQ(find("b"), 2);
}

TEST_F(JobBagTest, OpenActionsAreSharedAndSaved) {
  SmartPtr<JobBag> jobBag = OpenBag();
  ASSERT_TRUE(jobBag);
  SmartPtr<OpenAction> action = jobBag->GetOpenAction(0);
  ASSERT_TRUE(action);
  // This alters the object that the job bag itself handed out. The file changes only with the
  // SetOpenAction call that follows, which is given the same object again.
  action->SetVerb(T("print"));
  ASSERT_EQ(jobBag->SetOpenAction(0, action), kResultOk);
  EXPECT_EQ(OpenBag()->GetOpenAction(0)->GetVerb(), T("print"));
  EXPECT_EQ(jobBag->SetOpenAction(0, nullptr), kResultInvalidArgument);
  // There is one action, so index 1 is past the end and the call is refused rather than appending.
  EXPECT_EQ(jobBag->SetOpenAction(1, MakeAction("x")), kResultInvalidArgument);
  ASSERT_EQ(jobBag->AddOpenAction(MakeAction("close")), kResultOk);
  EXPECT_EQ(OpenBag()->GetOpenActionCount(), 2u);
  ASSERT_EQ(jobBag->RemoveAllOpenActions(), kResultOk);
  EXPECT_EQ(OpenBag()->GetOpenActionCount(), 0u);
  // Removing from a list that is already empty counts as success.
  EXPECT_EQ(jobBag->RemoveAllOpenActions(), kResultOk);
}

TEST_F(JobBagTest, FailedWritesLeaveMemoryAndDiskAsTheyWere) {
  const fs::path loose = dir() / "loose" / "job.fvjb";
  WriteFile(loose, Manifest("<Entry id=\"a1\" asset=\"a.png\"/>"));
  WriteFile(dir() / "loose" / "a.png", "image a");
  const std::string outside = FileURI(dir() / "outside" / "logo.png").ToString();

  // Holds every kind of change, so that each one is tried against each failure. "AddAsset copy"
  // and "RemoveAsset" touch an asset file besides the manifest, so undoing them means removing the
  // copied file or keeping the deleted one.
  const std::vector<std::pair<std::string, std::function<Result(JobBag&)>>> changes = {
      {"SetRole", [](JobBag& b) { return b.SetRole(T("new")); }},
      {"AddAsset", [](JobBag& b) { return b.AddAsset(T("n"), T("n.png"), false, TqString(), nullptr); }},
      {"AddAsset copy", [&](JobBag& b) { return b.AddAsset(T("c"), T(outside), true, TqString(), nullptr); }},
      {"RemoveAsset", [](JobBag& b) { return b.RemoveAsset(0, true); }},
      {"SetAsset", [](JobBag& b) { TqString c = T("c"); return b.SetAsset(0, nullptr, nullptr, &c); }},
      {"AddOpenAction", [](JobBag& b) { return b.AddOpenAction(MakeAction("x")); }},
      {"SetOpenAction", [](JobBag& b) { return b.SetOpenAction(0, MakeAction("x")); }},
      {"RemoveAllOpenActions", [](JobBag& b) { return b.RemoveAllOpenActions(); }},
  };
  // The manifest cannot be written while a folder stands in its place.
  for (const fs::path& manifest : {bag_ / "Manifest.fvjb", loose}) {
    // One job bag is opened as a folder and the other by its manifest file, which covers both ways
    // of saving.
    SmartPtr<JobBag> jobBag = JobBag::Open(FileURI(manifest == loose ? loose : bag_), 0);
    ASSERT_TRUE(jobBag);
    // The swap comes after opening, since the manifest must still be readable at that point.
    fs::remove(manifest);
    fs::create_directory(manifest);
    const std::string memory = Snapshot(*jobBag);
    const auto disk = DiskSnapshot(dir());
    // All changes run on the same job bag and are compared with the same snapshots, so anything a
    // failed change left behind would also spoil the checks after it.
    for (const auto& [name, change] : changes) {
      SCOPED_TRACE(manifest.string() + ": " + name);
      EXPECT_TRUE(change(*jobBag).Failed());
      EXPECT_EQ(Snapshot(*jobBag), memory);
      EXPECT_EQ(DiskSnapshot(dir()), disk);
    }
  }

  // A write that stops half-way, as on a full disk, must not leave a cut-off
  // manifest behind. The file-size limit stops every write past its first bytes.
  fs::remove(bag_ / "Manifest.fvjb");
  fs::remove(loose);
  WriteFile(bag_ / "Manifest.fvjb", Manifest("<Entry id=\"a1\" asset=\"a.png\"/>"));
  WriteFile(loose, Manifest("<Entry id=\"a1\" asset=\"a.png\"/>"));
  for (const fs::path& manifest : {bag_ / "Manifest.fvjb", loose}) {
    SmartPtr<JobBag> jobBag = JobBag::Open(FileURI(manifest == loose ? loose : bag_), 0);
    ASSERT_TRUE(jobBag);
    const std::string memory = Snapshot(*jobBag);
    const auto disk = DiskSnapshot(dir());
    for (const auto& [name, change] : changes) {
      SCOPED_TRACE(manifest.string() + " cut short: " + name);
      Result result;
      {
        // The limit ends with this block, so it covers only the change and not the checks after
        // it. The 64 bytes leave room for the 8 bytes of a copied logo but not for a manifest: a
        // copy can succeed first and must then be undone when the manifest fails.
        FileSizeLimit limit(64);
        result = change(*jobBag);
      }
      EXPECT_TRUE(result.Failed());
      EXPECT_EQ(Snapshot(*jobBag), memory);
      EXPECT_EQ(DiskSnapshot(dir()), disk);
    }
  }
}

TEST_F(JobBagTest, CopyToSharesContentAndWritesOnlyWithADestination) {
  SmartPtr<JobBag> jobBag = OpenBag();
  ASSERT_TRUE(jobBag);
  const auto disk = DiskSnapshot(dir());
  SmartPtr<JobBag> copy = jobBag->CopyTo(nullptr);
  ASSERT_TRUE(copy);
  EXPECT_EQ(Snapshot(*copy), Snapshot(*jobBag));
  // Both job bags hold the same action object, not equal copies, so a verb changed through one
  // shows in the other.
  EXPECT_EQ(copy->GetOpenAction(0), jobBag->GetOpenAction(0));
  EXPECT_EQ(copy->GetPackage(), jobBag->GetPackage());
  // The copy keeps the package but has no place of its own to save to, so the changes below
  // succeed in memory and write nothing, not even with copying asked for.
  EXPECT_FALSE(copy->GetLocation(nullptr, nullptr));
  ASSERT_EQ(copy->SetRole(T("changed")), kResultOk);
  ASSERT_EQ(copy->AddAsset(T("z"), T("z.png"), true, TqString(), nullptr), kResultOk);
  EXPECT_EQ(DiskSnapshot(dir()), disk);

  const URI destination = FileURI(dir() / "copy" / "job.fvjb");
  SmartPtr<JobBag> written = jobBag->CopyTo(&destination);
  ASSERT_TRUE(written);
  URI location;
  uint32_t kind = 99;
  ASSERT_TRUE(written->GetLocation(&location, &kind));
  EXPECT_EQ(location, destination);
  EXPECT_EQ(kind, kLocationManifest);
  ASSERT_EQ(written->SetRole(T("copied")), kResultOk);
  // kOpenAsPackage reads the manifest file by itself, so the check does not depend on what else
  // lies in the folder.
  SmartPtr<JobBag> reread = JobBag::Open(destination, kOpenAsPackage);
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread->GetRole(), T("copied"));
  EXPECT_EQ(AssetTexts(*reread), std::vector<std::string>{"a.png"});
  // Role and assets belong to each job bag alone: saving the new role in the copy leaves the
  // source as it was.
  EXPECT_EQ(jobBag->GetRole(), T("proof"));

  // A folder stands where the manifest should go, so the write fails and CopyTo returns null
  // rather than a copy that was never saved.
  fs::create_directories(dir() / "blocked.fvjb");
  const URI blocked = FileURI(dir() / "blocked.fvjb");
  EXPECT_FALSE(jobBag->CopyTo(&blocked));
}

}  // namespace
}  // namespace zeblib
