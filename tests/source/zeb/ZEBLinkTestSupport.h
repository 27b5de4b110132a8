// Fixture for the linked-resource tests: a document with the plug-in
// loaded, resource files in the test's folder, and links from the document
// to them through the plug-in's link objects.
#ifndef TESTS_SOURCE_ZEB_ZEBLINKTESTSUPPORT_H_
#define TESTS_SOURCE_ZEB_ZEBLINKTESTSUPPORT_H_

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/Commands.h"
#include "platform/host/LinkObject.h"
#include "platform/host/Links.h"
#include "source/components/zeb/IZEBLinkObjectData.h"
#include "tests/source/zeb/ZEBResourceTest.h"
#include "tests/support/TempDir.h"

namespace zebtest {

class ZEBLinkTest : public testsupport::ZEBResourceTest {
 protected:
  host::MemoryDataBase& db() { return *static_cast<host::MemoryDataBase*>(doc().DataBase()); }

  FVFile Write(const std::string& name, const std::string& bytes) {
    testsupport::WriteFile(dir() / name, bytes);
    return File(name);
  }
  FVFile File(const std::string& name) const { return FVFile::FromUTF8((dir() / name).string()); }
  static std::string Contents(const FVFile& file) { return testsupport::ReadFile(file.GetPathUTF8()); }

  // An import link from the document to the file through a new link object
  // of the plug-in that stands for `uids`.
  host::LinkedFile Link(const FVFile& file, const std::vector<UID>& uids = {}, ClassID policy = 0) {
    const host::LinkedFile linked = host::LinkFile(doc().DataBase(), file, kZEBLinkObjectBoss);
    if (host::QPtr<IZEBLinkObjectData> data = Data(linked.object); data) {
      data->SetUIDs(uids);
      data->SetImportPolicy(policy);
    }
    return linked;
  }

  host::QPtr<IZEBLinkObjectData> Data(UID object) {
    return host::QPtr<IZEBLinkObjectData>(
        static_cast<IZEBLinkObjectData*>(doc().Ref(object).Instantiate(IID_IZEBLINKOBJECTDATA)));
  }
  std::vector<UID> UIDsOf(UID object) {
    std::vector<UID> uids;
    if (host::QPtr<IZEBLinkObjectData> data = Data(object); data) data->GetUIDs(uids);
    return uids;
  }
  host::QPtr<ILinkObject> Object(UID object) {
    return host::QPtr<ILinkObject>(static_cast<ILinkObject*>(doc().Ref(object).Instantiate(IID_ILINKOBJECT)));
  }
  host::QPtr<ILinkResource> Resource(UID resource) {
    return host::QPtr<ILinkResource>(static_cast<ILinkResource*>(doc().Ref(resource).Instantiate(IID_ILINKRESOURCE)));
  }
  host::QPtr<ILink> LinkOf(UID link) {
    return host::QPtr<ILink>(static_cast<ILink*>(doc().Ref(link).Instantiate(IID_ILINK)));
  }
};

}  // namespace zebtest

#endif  // TESTS_SOURCE_ZEB_ZEBLINKTESTSUPPORT_H_
