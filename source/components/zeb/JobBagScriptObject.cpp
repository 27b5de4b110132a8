#include "source/components/zeb/JobBagScriptObject.h"

#include "platform/host/FileData.h"
#include "platform/host/FrontDocument.h"
#include "platform/host/HostIDs.h"
#include "platform/host/Session.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/ZEBRegistration.h"

namespace {

// The job bag file of the object behind `object`; empty without one.
FVFile JobBagFile(IQzUnknown* object) {
  host::QPtr<IFileData> data(object, IID_IFILEDATA);
  return data ? data->GetFile() : FVFile();
}

}  // namespace

HostError JobBagScriptObject::GetSpecifierData(ScriptSpecifier& out) {
  host::QPtr<IFileData> data(fBoss, IID_IFILEDATA);
  if (!data) return kFailure;
  out.objectType = kJobBagObjectType;
  out.form = kFormName;
  out.data = ScriptData::String(data->GetFile().GetFileName());
  return kSuccess;
}

IQzUnknown* JobBagScriptObject::QueryObject(InterfaceID iid) {
  host::QPtr<IDocumentUtils> documents(static_cast<IDocumentUtils*>(UtilsBoss::QueryUtils(IID_IDOCUMENTUTILS)));
  host::QPtr<IQzUnknown> document(documents ? documents->QueryFrontDocument() : nullptr);
  return document ? document->QueryInterface(iid) : nullptr;
}

// A script object of another kind over the same file is not this job bag.
bool16 JobBagScriptObject::IsEqual(IScript* other) {
  if (!other || other->GetObjectType() != kJobBagObjectType) return kFalse;
  const FVFile mine = JobBagFile(fBoss);
  return !mine.IsEmpty() && mine == JobBagFile(other) ? kTrue : kFalse;
}

ZEB_REGISTER_IMPLEMENTATION(JobBagScriptObject, kJobBagScriptObjectImpl);
