// Job bags on disk for the tests of the host-side job bag, its manager and
// the script object, all made through the plug-in as a host caller would:
// a folder with its manifest and one asset, a ZIP written by the exporter,
// a UCF package made by packaging, and open actions of the caller's own.
#ifndef TESTS_SOURCE_ZEB_JOBBAGTESTSUPPORT_H_
#define TESTS_SOURCE_ZEB_JOBBAGTESTSUPPORT_H_

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "source/components/zeb/IJobBag.h"
#include "tests/source/zeb/ZEBHostTest.h"

namespace zebtest {

namespace fs = std::filesystem;

// The caller's own open action: a verb and parameters in insertion order.
class TestOpenActionData final : public IJobBag::OpenActionData {
 public:
  bool16 IsEmpty() override { return pairs_.empty(); }
  bool16 HasParameter(const WideString& name) override { return Find(name) != pairs_.end(); }
  bool16 GetParameter(const WideString& name, WideString* value) override {
    const auto found = Find(name);
    if (found == pairs_.end()) return kFalse;
    if (value) *value = found->second;
    return kTrue;
  }
  uint32_t GetParameterCount() override { return static_cast<uint32_t>(pairs_.size()); }
  bool16 GetParameterAt(uint32_t index, WideString* name, WideString* value) override {
    if (index >= pairs_.size()) return kFalse;
    if (name) *name = pairs_[index].first;
    if (value) *value = pairs_[index].second;
    return kTrue;
  }
  bool16 SetParameter(const WideString& name, const WideString& value) override {
    pairs_.emplace_back(name, value);
    return kTrue;
  }
  bool16 RemoveParameter(const WideString&) override { return kFalse; }
  void ClearParameters() override { pairs_.clear(); }

 private:
  std::vector<std::pair<WideString, WideString>>::iterator Find(const WideString& name) {
    auto it = pairs_.begin();
    while (it != pairs_.end() && !(it->first == name)) ++it;
    return it;
  }
  std::vector<std::pair<WideString, WideString>> pairs_;
};

class TestOpenAction final : public IJobBag::OpenAction {
 public:
  WideString GetVerb() override { return verb_; }
  ZEBSmartPtr<IJobBag::OpenActionData> GetData() override { return data_; }
  void SetVerb(const WideString& verb) override { verb_ = verb; }
  void SetData(const ZEBSmartPtr<IJobBag::OpenActionData>& data) override { data_ = data; }

 private:
  WideString verb_;
  ZEBSmartPtr<IJobBag::OpenActionData> data_;
};

class HostJobBagTest : public ZEBHostTest {
 protected:
  static host::QPtr<IJobBag> NewJobBag() {
    return host::QPtr<IJobBag>(static_cast<IJobBag*>(CreateObject(kJobBagBoss, IID_IJOBBAG)));
  }
  static host::QPtr<IJobBag> Opened(int32_t flags, const fs::path& path) {
    host::QPtr<IJobBag> jobBag = NewJobBag();
    EXPECT_TRUE(jobBag && jobBag->Initialize(flags, FileURI(path))) << path;
    return jobBag;
  }

  // An outside file to add as an asset.
  fs::path OutsideFile(const std::string& name, const std::string& bytes) {
    const fs::path file = dir() / "outside" / name;
    fs::create_directories(file.parent_path());
    testsupport::WriteFile(file, bytes);
    return file;
  }

  // folder/Manifest.fvjb with the asset "photo.txt" copied into the folder.
  fs::path MakeFolderBag(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path manifest = folder / "Manifest.fvjb";
    host::QPtr<IJobBag> jobBag = Opened(kJobBagCreateWithPackage, manifest);
    EXPECT_TRUE(jobBag->AddAssetFile(u"p1", File(OutsideFile("photo.txt", "photo bytes")), kTrue, u"images",
                                     nullptr));
    EXPECT_TRUE(fs::exists(folder / "photo.txt"));
    return manifest;
  }

  // A ZIP job bag with one asset, written by the exporter.
  fs::path MakeZipBag(const fs::path& file) {
    fs::create_directories(file.parent_path());
    ZEBSmartPtr<IZEBPackageUtils::Exporter> exporter;
    PackageUtils()->CreateExporter(exporter);
    IZEBPackageUtils::ExportOptions options;
    options.ucf = kTrue;
    EXPECT_TRUE(exporter->Begin(FileURI(file), options));
    IQzStream* stream = nullptr;
    EXPECT_TRUE(exporter->AddFile(u"p1", Path(u"assets/photo.txt"), u"images", kTrue, kTrue, stream));
    EXPECT_TRUE(stream && WriteAll(stream, "photo bytes"));
    if (stream) stream->Release();
    EXPECT_TRUE(exporter->End(kTrue));
    return file;
  }

  // A UCF package made by packaging a folder job bag.
  fs::path MakeUcfBag(const fs::path& file) {
    fs::create_directories(file.parent_path());
    const fs::path manifest = MakeFolderBag(dir() / "ucf-source" / file.stem());
    host::QPtr<IJobBag> jobBag = Opened(kJobBagOpenManifest, manifest);
    IJobBag::PackageOptions options;
    options.ucf = kTrue;
    EXPECT_TRUE(jobBag->Package(FileURI(file), options, nullptr));
    return file;
  }

  // A ZIP job bag exploded into `local` and registered there.
  fs::path MakeExplodedBag(const fs::path& file, const fs::path& local) {
    MakeZipBag(file);
    host::QPtr<IJobBag> jobBag = Opened(kJobBagOpenPackage, file);
    EXPECT_TRUE(jobBag->ExplodeForEdit(File(local), nullptr, nullptr, kTrue));
    return file;
  }

  static std::vector<std::string> AssetIds(IJobBag& jobBag) {
    std::vector<std::string> ids;
    for (uint32_t i = 0; i < jobBag.GetAssetCount(); ++i) {
      WideString id;
      WideString reference;
      if (jobBag.GetAsset(i, id, reference, nullptr)) ids.push_back(id.ToUTF8());
    }
    return ids;
  }
};

}  // namespace zebtest

#endif  // TESTS_SOURCE_ZEB_JOBBAGTESTSUPPORT_H_
