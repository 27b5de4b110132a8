// Open actions across the boundary: host-side views of the library's open
// actions and library-side views of the host's, each holding one reference
// to what it shows.
//
// A view forwards every operation with the texts converted; a view of
// nothing answers false, 0 or empty (and IsEmpty true). Converting a view
// back wraps it once more rather than unwrapping it.
#ifndef SOURCE_COMPONENTS_ZEB_JOBBAGOPENACTIONS_H_
#define SOURCE_COMPONENTS_ZEB_JOBBAGOPENACTIONS_H_

#include "source/components/zeb/IJobBag.h"
#include "zeblib/OpenAction.h"

namespace zeb {

ZEBSmartPtr<IJobBag::OpenAction> ToHostOpenAction(const zeblib::SmartPtr<zeblib::OpenAction>& action);
zeblib::SmartPtr<zeblib::OpenAction> ToLibOpenAction(const ZEBSmartPtr<IJobBag::OpenAction>& action);
ZEBSmartPtr<IJobBag::OpenActionData> ToHostOpenActionData(const zeblib::SmartPtr<zeblib::OpenActionData>& data);
zeblib::SmartPtr<zeblib::OpenActionData> ToLibOpenActionData(const ZEBSmartPtr<IJobBag::OpenActionData>& data);

}  // namespace zeb

#endif  // SOURCE_COMPONENTS_ZEB_JOBBAGOPENACTIONS_H_
