// Links in the stand-in host: link resources and their streams, links, the
// link manager's lookups and queries, link objects, and the host's update
// and export of a link.
#include "platform/host/Links.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Commands.h"
#include "platform/host/Document.h"
#include "platform/host/HostIDs.h"
#include "platform/host/LinkObject.h"
#include "platform/host/URIUtils.h"
#include "tests/source/HostTest.h"

namespace {

using host::Document;
using host::QPtr;

constexpr ClassID kTestLinkObjectBoss = 0x7E570401;
constexpr ImplementationID kTestLinkObjectImpl = 0x7E572401;

// Imports by adding a colour named after the resource's file, and ends with
// the error the test asks for; exports by writing "exported" into it.
HostError gLinkError = kSuccess;

class TestLinkObject final : public CLinkObject {
 public:
  explicit TestLinkObject(IQzUnknown* boss) : CLinkObject(boss) {}
  HostError Import(ILinkResource* resource) override {
    // The new colour becomes a child of object 1. Being named after the file, it can be found with
    // Swatch(name), which is how the tests tell whether an import took effect.
    QPtr<IDOMElement> root(static_cast<IDOMElement*>(GetDataBase(fBoss)->Instantiate(1, IID_IDOMELEMENT)));
    QPtr<IDOMElement> color(root->CreateChildElement(
        kColorElement, {{kNameAttribute, ScriptData::String(resource->GetFile().GetFileName())}}));
    // The colour already exists when the error is returned, so a failing import leaves a change
    // that the host has to roll back.
    return gLinkError;
  }
  HostError Export(ILinkResource* resource) override {
    QPtr<IQzStream> stream(resource->QueryStream(kTrue));
    // A resource may have no stream to give, for instance in the kNoStreams mode, and the export
    // then fails before writing.
    if (!stream) return kFailure;
    uint8_t text[] = {'e', 'x', 'p', 'o', 'r', 't', 'e', 'd'};
    stream->XferByte(text, sizeof text);
    stream->Close();
    return gLinkError;
  }
};

class LinksTest : public testsupport::HostDocumentTest {
 protected:
  void SetUp() override {
    HostDocumentTest::SetUp();
    // The error is a global that outlives each test, so a value left by an earlier one is cleared
    // here.
    gLinkError = kSuccess;
    ASSERT_TRUE(Register<TestLinkObject>(kTestLinkObjectImpl));
    // The class names its implementation by identifier, and LinkFile makes objects of this class
    // in the document.
    host::DeclareClass({kTestLinkObjectBoss, true, {{IID_ILINKOBJECT, kTestLinkObjectImpl}}});
    doc_ = std::make_unique<Document>();
    file_ = Write("linked file.fvjb", "content");
  }

  // The output stream is a temporary destroyed at the end of its statement, so the bytes are
  // flushed and the file is closed before its path is returned.
  FVFile Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return FVFile::FromUTF8(path.string());
  }
  // Reads the file from disk on every call. A file that cannot be opened also gives an empty
  // string, so "" alone does not prove that the file exists.
  static std::string Contents(const FVFile& file) {
    std::ifstream in(file.GetPathUTF8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A file that has no URI text gives an empty URI instead of an error.
  static URI URIOf(const FVFile& file) { return URI(host::FileToURIText(file).value_or("")); }

  // The link manager is an interface of the document's root object, so it is asked for there and
  // not created.
  QPtr<ILinkManager> Manager() {
    return QPtr<ILinkManager>(static_cast<ILinkManager*>(doc().RootRef().Instantiate(IID_ILINKMANAGER)));
  }
  // Callers use the result without a check, so the UID has to be that of a link resource.
  QPtr<ILinkResource> Resource(UID uid) {
    return QPtr<ILinkResource>(static_cast<ILinkResource*>(doc().Ref(uid).Instantiate(IID_ILINKRESOURCE)));
  }

  FVFile file_;
};

// Three links are made over two files: first and second share a resource and differ in type and
// object, while other has its own. LinkFile makes an import link unless told otherwise, which the
// query cases below depend on.
TEST_F(LinksTest, LinkingAFileMakesOneResourcePerFileAndALinkPerObject) {
  const host::LinkedFile first = host::LinkFile(db(), file_, kTestLinkObjectBoss);
  const host::LinkedFile second = host::LinkFile(db(), file_, kTestLinkObjectBoss, ILink::kExport);
  const host::LinkedFile other = host::LinkFile(db(), Write("other", ""), kTestLinkObjectBoss);
  ASSERT_NE(first.link, kInvalidUID);
  EXPECT_EQ(second.resource, first.resource);
  EXPECT_NE(second.object, first.object);
  EXPECT_NE(other.resource, first.resource);

  QPtr<ILinkManager> manager = Manager();
  EXPECT_EQ(manager->ResourceForURI(URIOf(file_), 0x101, 1), first.resource);
  // The lists are compared as they stand, so the order of creation is part of what is checked
  // here.
  EXPECT_EQ(manager->GetResources(), (std::vector<UID>{first.resource, other.resource}));
  EXPECT_EQ(manager->LinksByResource(first.resource, 0), (std::vector<UID>{first.link, second.link}));
  EXPECT_EQ(manager->LinksByObject(second.object), (std::vector<UID>{second.link}));

  // One query and the links it should find. A resource or object of 0, or a type of -1, leaves
  // that condition unset.
  struct Case {
    UID resource, object;
    int type;
    std::vector<UID> links;
  };
  // Conditions narrow each other. Asking for imports alone finds first and other but not second,
  // and the last case finds nothing because no link joins other's resource to first's object.
  const Case cases[] = {
      {first.resource, 0, ILink::kImport, {first.link}},
      {first.resource, 0, ILink::kExport, {second.link}},
      {0, 0, ILink::kImport, {first.link, other.link}},
      {0, other.object, -1, {other.link}},
      {other.resource, first.object, -1, {}},
  };
  for (const Case& c : cases) {
    LinkQuery query;
    if (c.resource) query.SetResource(c.resource);
    if (c.object) query.SetObject(c.object);
    if (c.type >= 0) query.SetLinkType(static_cast<ILink::LinkType>(c.type));
    EXPECT_EQ(manager->RunQuery(query, 0x101), c.links) << c.resource << " " << c.object << " " << c.type;
  }

  // The connection is checked from both ends: the object lists its link, and the link names its
  // object.
  QPtr<ILinkObject> object(static_cast<ILinkObject*>(doc().Ref(first.object).Instantiate(IID_ILINKOBJECT)));
  EXPECT_EQ(object->GetLinks(), (std::vector<UID>{first.link}));
  QPtr<ILink> link(static_cast<ILink*>(doc().Ref(first.link).Instantiate(IID_ILINK)));
  EXPECT_EQ(link->GetStatus(), 0);
  EXPECT_EQ(link->GetObject(), first.object);
}

TEST_F(LinksTest, LookingUpAnUnknownURIMakesNothing) {
  const host::LinkedFile linked = host::LinkFile(db(), file_, kTestLinkObjectBoss);
  QPtr<ILinkManager> manager = Manager();
  // The file exists on disk but was never linked, so the lookup has to fail and the list of
  // resources has to stay at one.
  EXPECT_EQ(manager->ResourceForURI(URIOf(Write("unlinked", "")), 0x101, 1), kInvalidUID);
  EXPECT_EQ(manager->GetResources(), (std::vector<UID>{linked.resource}));
  // The file already has a resource at this point; only the undeclared class makes the call fail.
  EXPECT_EQ(host::LinkFile(db(), file_, 0x7E57DEAD).link, kInvalidUID) << "an unknown object class";
  EXPECT_EQ(manager->GetLinks(), (std::vector<UID>{linked.link})) << "a failed link leaves nothing behind";
}

// Takes one resource through its stream modes. The order matters: the reads expect the original
// content, so the write stream that empties the file comes after them.
TEST_F(LinksTest, ResourceStreamsFollowTheStreamMode) {
  const host::LinkedFile linked = host::LinkFile(db(), file_, kTestLinkObjectBoss);
  QPtr<ILinkResource> resource = Resource(linked.resource);
  EXPECT_EQ(resource->GetFile(), file_);
  {
    QPtr<IQzStream> read(resource->QueryStream(kFalse));
    ASSERT_TRUE(read);
    // This form of QPtr asks the stream for a second interface. Whether it gets one tells a stream
    // that reveals its file from one that does not.
    QPtr<IFileStreamData> data(read.get(), IID_IFILESTREAMDATA);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetFile(), file_);
  }
  resource->SetStreamMode(ILinkResource::kStreamsWithoutFileData);
  {
    QPtr<IQzStream> read(resource->QueryStream(kFalse));
    ASSERT_TRUE(read);
    EXPECT_FALSE(QPtr<IFileStreamData>(read.get(), IID_IFILESTREAMDATA));
    uint8_t bytes[16] = {};
    // The buffer has room for 16 bytes, but the file holds the 7 of "content", and the count
    // returned is what was really read.
    EXPECT_EQ(read->XferByte(bytes, sizeof bytes), 7);
    QPtr<IQzStream> write(resource->QueryStream(kTrue));
    ASSERT_TRUE(write);
    EXPECT_FALSE(QPtr<IFileStreamData>(write.get(), IID_IFILESTREAMDATA));
  }
  EXPECT_EQ(Contents(file_), "content") << "a write stream without file data leaves the file alone";
  resource->SetStreamMode(ILinkResource::kNoStreams);
  EXPECT_FALSE(QPtr<IQzStream>(resource->QueryStream(kFalse)));
  EXPECT_FALSE(QPtr<IQzStream>(resource->QueryStream(kTrue)));

  // The stream is opened and dropped with nothing written, so the empty file afterwards comes from
  // the opening alone.
  resource->SetStreamMode(ILinkResource::kFileStreams);
  { QPtr<IQzStream> write(resource->QueryStream(kTrue)); }
  EXPECT_EQ(Contents(file_), "") << "a file write stream empties the file as it opens";
  // The mode still allows file streams, but a URI that names no file gives an empty path and so no
  // stream.
  resource->SetURI(URI("http://example.invalid/x"));
  EXPECT_TRUE(resource->GetFile().IsEmpty());
  EXPECT_FALSE(QPtr<IQzStream>(resource->QueryStream(kFalse)));
}

// The import runs as the command "Update Link", so one Undo takes back the colour that the link
// object added.
TEST_F(LinksTest, AnUpdateIsOneUndoStepAndAFailedOneIsRolledBack) {
  const host::LinkedFile linked = host::LinkFile(db(), file_, kTestLinkObjectBoss);
  const WideString name = file_.GetFileName();
  ASSERT_EQ(host::ImportLink(db(), linked.link), kSuccess);
  EXPECT_NE(doc().Swatch(name), kInvalidUID);
  EXPECT_EQ(host::CommandProcessor::UndoName(db()), "Update Link");
  ASSERT_TRUE(host::CommandProcessor::Undo(db()));
  EXPECT_EQ(doc().Swatch(name), kInvalidUID);

  // The link object's own error comes back unchanged, and the colour it added before failing is
  // gone.
  gLinkError = 0x7E57;
  EXPECT_EQ(host::ImportLink(db(), linked.link), 0x7E57);
  EXPECT_EQ(doc().Swatch(name), kInvalidUID);
  // The link object would still answer 0x7E57, so kFailure shows that the call was refused before
  // reaching it.
  EXPECT_EQ(host::ImportLink(db(), linked.resource), kFailure) << "not a link";

  // Without this reset the export would return the error left from the import above.
  gLinkError = kSuccess;
  ASSERT_EQ(host::ExportLink(db(), linked.link), kSuccess);
  EXPECT_EQ(Contents(file_), "exported");
}

TEST_F(LinksTest, LinksResourcesAndLinkObjectsSurviveASaveAndRestart) {
  const host::LinkedFile linked = host::LinkFile(db(), file_, kTestLinkObjectBoss);
  // A new link has status 0, so 3 is a value that can only be there later if it was saved.
  Resource(linked.resource)->SetStatus(3);
  {
    QPtr<ILinkObject> object(static_cast<ILinkObject*>(doc().Ref(linked.object).Instantiate(IID_ILINKOBJECT)));
    object->MarkLinksModified();
  }
  // Save and Restart are called on the in-memory database type, hence the cast.
  auto* host = static_cast<host::MemoryDataBase*>(db());
  ASSERT_TRUE(host->Restart(host->Save()));

  // Everything is fetched again by UID from here on, because pointers taken before the restart
  // belong to the earlier objects.
  QPtr<ILinkManager> manager = Manager();
  EXPECT_EQ(manager->ResourceForURI(URIOf(file_), 0, 0), linked.resource);
  EXPECT_EQ(manager->LinksByObject(linked.object), (std::vector<UID>{linked.link}));
  EXPECT_EQ(Resource(linked.resource)->GetStatus(), 3);
  QPtr<ILinkObject> object(static_cast<ILinkObject*>(doc().Ref(linked.object).Instantiate(IID_ILINKOBJECT)));
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetLinks(), (std::vector<UID>{linked.link}));
  EXPECT_TRUE(dynamic_cast<CLinkObject*>(object.get())->IsLinksModified());
}

}  // namespace
