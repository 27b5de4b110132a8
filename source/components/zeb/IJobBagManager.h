// IJobBagManager (IID_IJOBBAGMANAGER, on the session): the session's job
// bags, each listed once, kept across runs of the host.
//
// Every IJobBag it returns carries one reference for the caller. Opening a
// URI that is listed gives the listed job bag; creating one refuses a URI
// that is listed or a file that exists. A removed job bag leaves the
// session database; references that callers still hold stay usable.
#ifndef SOURCE_COMPONENTS_ZEB_IJOBBAGMANAGER_H_
#define SOURCE_COMPONENTS_ZEB_IJOBBAGMANAGER_H_

#include <cstdint>

#include "platform/host/URI.h"
#include "platform/host/Unknown.h"

class IJobBag;

// OpenJobBag's options.
constexpr int32_t kJobBagURINamesPackage = 1;
constexpr int32_t kJobBagOpenFromCache = 2;

class IJobBagManager : public IQzUnknown {
 public:
  virtual IJobBag* OpenJobBag(const URI& uri, int32_t options) = 0;
  // With a package: a manifest file and the folder beside it as its
  // package; without: the manifest file alone.
  virtual IJobBag* CreateJobBag(const URI& uri, bool16 withPackage) = 0;
  // A new single-file package.
  virtual IJobBag* CreatePackagedJobBag(const URI& uri) = 0;
  virtual uint32_t GetJobBagCount() = 0;
  // Null for an index not below the count.
  virtual IJobBag* GetJobBag(uint32_t index) = 0;
  virtual bool16 RemoveJobBagAt(uint32_t index) = 0;
  // `object` is any interface of the job bag's object.
  virtual bool16 RemoveJobBag(IQzUnknown* object) = 0;
  virtual bool16 IndexOfJobBag(IQzUnknown* object, uint32_t* index) = 0;
  // The first job bag whose root, or the URI it was opened with, is `uri`
  // (the same text); job bags that no longer open are passed over.
  virtual bool16 FindJobBag(const URI& uri, uint32_t* index) = 0;

 protected:
  ~IJobBagManager() = default;
};

#endif  // SOURCE_COMPONENTS_ZEB_IJOBBAGMANAGER_H_
