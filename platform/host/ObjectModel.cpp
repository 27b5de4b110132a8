/*
 * Keeps process-wide tables of class declarations and implementation records, and builds bosses
 * from them. CreateObject looks up the class, has a part made for its declared interfaces through
 * the registered create functions, and answers with one interface of the finished boss. The
 * functions at the end go the other way, from an interface back to its boss through Boss::Of.
 * Bosses and parts also keep live counts in the same tables, and UnregisterPlugIn consults them
 * before it drops a plug-in's records.
 */
#include "platform/host/ObjectModel.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/host/Assert.h"
#include "platform/host/Boss.h"
#include "platform/host/HostIDs.h"

// Carries no state: CreateObject only tests the pointer for null, and the tables are the same
// whatever model is passed.
class IObjectModel {};

namespace host {
namespace {

constexpr char kSource[] = "platform/host/ObjectModel";

// The two arrival vectors keep the order of first declaration and registration, which the maps,
// sorted by identifier, lose. Each identifier in them must have its map entry, because the walks
// use at(), which throws on a missing key.
struct Tables {
  std::map<ClassID, ClassDeclaration> classes;
  std::vector<ClassID> classArrival;
  std::map<ImplementationID, RegisteredImplementation> implementations;
  std::vector<ImplementationID> arrival;
  size_t liveBosses = 0;
  std::map<ClassID, size_t> liveBossesByClass;
  std::map<PluginID, size_t> liveImplementations;
};

// Built at the first call, so registrations made during static initialization find the tables
// ready.
Tables& State() {
  static Tables tables;
  return tables;
}

// __LINE__ is the same for every caller, so the message has to name the operation.
void Report(const std::string& message) { ASSERT_FUNC(message.c_str(), kSource, __LINE__); }

// The implementation declared for iid on the class, or 0.
ImplementationID DeclaredImplementation(ClassID cls, InterfaceID iid) {
  const auto found = State().classes.find(cls);
  if (found == State().classes.end()) return 0;
  for (const InterfaceImplementation& part : found->second.parts) {
    if (part.iid == iid) return part.impl;
  }
  return 0;
}

}  // namespace

// ---- Class table and registry ----

void DeclareClass(const ClassDeclaration& declaration) {
  // A later declaration is merged into the stored one. If the class has interface 1 served by 10,
  // and a second declaration brings 1 by 20 and 2 by 30, the class ends with 1 by 10 and 2 by 30.
  auto [it, added] = State().classes.try_emplace(declaration.id, declaration);
  if (added) {
    State().classArrival.push_back(declaration.id);
    return;
  }
  ClassDeclaration& existing = it->second;
  // Persistence can be added but not taken away. A boss copies the flag when it is made, so this
  // does not reach objects already alive.
  existing.persistent = existing.persistent || declaration.persistent;
  for (uint32_t service : declaration.services) {
    if (std::find(existing.services.begin(), existing.services.end(), service) == existing.services.end()) {
      existing.services.push_back(service);
    }
  }
  for (const InterfaceImplementation& part : declaration.parts) {
    const bool known = std::any_of(existing.parts.begin(), existing.parts.end(),
                                   [&](const InterfaceImplementation& p) { return p.iid == part.iid; });
    if (known) {
      Report("DeclareClass: interface declared twice on one class");
      continue;
    }
    existing.parts.push_back(part);
  }
}

void DeclareClasses(const std::vector<ClassDeclaration>& declarations) {
  for (const ClassDeclaration& declaration : declarations) DeclareClass(declaration);
}

std::optional<ClassDeclaration> FindClass(ClassID cls) {
  const auto found = State().classes.find(cls);
  if (found == State().classes.end()) return std::nullopt;
  return found->second;
}

std::vector<ClassID> ServiceProviderClasses(uint32_t service) {
  std::vector<ClassID> providers;
  for (ClassID cls : State().classArrival) {
    const std::vector<uint32_t>& services = State().classes.at(cls).services;
    if (std::find(services.begin(), services.end(), service) != services.end()) providers.push_back(cls);
  }
  return providers;
}

bool AddImplementation(const RegisteredImplementation& record) {
  // MakePart calls create and the boss destructor calls destroy without testing either.
  if (!record.create || !record.destroy) {
    Report("RegisterImplementation: create and destroy are required");
    return false;
  }
  if (!State().implementations.try_emplace(record.id, record).second) {
    Report("RegisterImplementation: implementation registered twice");
    return false;
  }
  State().arrival.push_back(record.id);
  return true;
}

std::vector<RegisteredImplementation> RegisteredImplementations() {
  std::vector<RegisteredImplementation> records;
  for (ImplementationID id : State().arrival) records.push_back(State().implementations.at(id));
  return records;
}

std::vector<RegisteredImplementation> RegisteredImplementations(PluginID plugin) {
  std::vector<RegisteredImplementation> records = RegisteredImplementations();
  std::erase_if(records, [&](const RegisteredImplementation& r) { return r.plugin != plugin; });
  return records;
}

std::optional<RegisteredImplementation> FindImplementation(ImplementationID id) {
  const auto found = State().implementations.find(id);
  if (found == State().implementations.end()) return std::nullopt;
  return found->second;
}

bool UnregisterPlugIn(PluginID plugin) {
  // A live part still runs the plug-in's code, so nothing is dropped while one exists.
  if (LiveImplementationCount(plugin) > 0) {
    Report("UnregisterPlugIn: objects of the plug-in are alive");
    return false;
  }
  // The map goes first, since the next step finds stale arrivals by their absence from it.
  std::erase_if(State().implementations, [&](const auto& entry) { return entry.second.plugin == plugin; });
  std::erase_if(State().arrival, [&](ImplementationID id) { return !State().implementations.contains(id); });
  return true;
}

size_t LiveImplementationCount(PluginID plugin) {
  const auto found = State().liveImplementations.find(plugin);
  return found == State().liveImplementations.end() ? 0 : found->second;
}

size_t LiveImplementationCount() {
  size_t total = 0;
  for (const auto& [plugin, count] : State().liveImplementations) total += count;
  return total;
}

size_t LiveBossCount() { return State().liveBosses; }

size_t LiveBossCount(ClassID cls) {
  const auto found = State().liveBossesByClass.find(cls);
  return found == State().liveBossesByClass.end() ? 0 : found->second;
}

// The live counts stay, because bosses that outlive the reset still decrement them when they die.
void ResetObjectModel() {
  Tables& tables = State();
  tables.classes.clear();
  tables.classArrival.clear();
  tables.implementations.clear();
  tables.arrival.clear();
}

// ---- Boss ----

Boss::Boss(ClassID cls, bool persistent) : cls_(cls), persistent_(persistent) {
  ++State().liveBosses;
  ++State().liveBossesByClass[cls];
}

Boss::~Boss() {
  // Parts go in reverse order of making. Each carries its own destroy function, so this works even
  // when the registry no longer has the record.
  for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) {
    part->destroy(part->impl);
    --State().liveImplementations[part->plugin];
  }
  --State().liveBosses;
  --State().liveBossesByClass[cls_];
}

// With complete false, a part that cannot be made is left out, and a later query for its interface
// tries again.
Boss* Boss::Make(ClassID cls, bool complete) {
  const auto declaration = FindClass(cls);
  if (!declaration) return nullptr;
  Boss* boss = new Boss(cls, declaration->persistent);
  for (const InterfaceImplementation& part : declaration->parts) {
    bool failed = false;
    boss->PartFor(part.iid, &failed);
    if (failed && complete) {
      // The destructor destroys the parts made so far and takes the boss out of the counts.
      delete boss;
      return nullptr;
    }
  }
  return boss;
}

// Parts are matched by implementation, not interface: if interfaces 1 and 2 are both served by 10,
// the query for 2 finds the part made for 1. An undeclared interface gives null without setting
// *failed.
Boss::Part* Boss::PartFor(InterfaceID iid, bool* failed) {
  const ImplementationID id = DeclaredImplementation(cls_, iid);
  if (id == 0) return nullptr;
  for (Part& part : parts_) {
    if (part.id == id) return &part;
  }
  return MakePart(id, failed);
}

Boss::Part* Boss::MakePart(ImplementationID id, bool* failed) {
  const auto record = FindImplementation(id);
  Implementation* impl = record ? record->create(this) : nullptr;
  if (!impl) {
    if (failed) *failed = true;
    return nullptr;
  }
  parts_.push_back({id, record->plugin, impl, record->destroy, record->readWrite});
  ++State().liveImplementations[record->plugin];
  // A part that joins an object of the database late still gets its data.
  // Reading may make further parts, so the part is found again after it.
  if (db_ && persistent_ && record->readWrite) db_->ReadPart(this, id);
  for (Part& part : parts_) {
    if (part.id == id) return &part;
  }
  return nullptr;
}

// Adds a reference only on success, so a null answer leaves nothing to release.
IQzUnknown* Boss::QueryInterface(InterfaceID iid) {
  if (iid == IID_IHOSTBOSS) {
    AddRef();
    return this;
  }
  Part* part = PartFor(iid, nullptr);
  if (!part) return nullptr;
  AddRef();
  return part->impl->InterfaceFor(iid);
}

void Boss::Release() {
  if (count_ == 0) {
    Report("Release: object released once too often");
    return;
  }
  // While the boss is being destroyed, a part may still query and release it, taking the count
  // from 0 to 1 and back; dying_ stops that from deleting it a second time.
  if (--count_ > 0 || dying_) return;
  dying_ = true;
  if (db_) db_->OnLastRelease(this);
  delete this;
}

// Returns a borrowed pointer: the query's reference is given back at once, and the caller's own
// reference on obj keeps the boss alive.
Boss* Boss::Of(IQzUnknown* obj) {
  if (!obj) return nullptr;
  IQzUnknown* boss = obj->QueryInterface(IID_IHOSTBOSS);
  if (!boss) return nullptr;
  boss->Release();
  return static_cast<Boss*>(boss);
}

}  // namespace host

// ---- The object model's public functions ----

IObjectModel* GetObjectModelInstance() {
  static IObjectModel model;
  return &model;
}

IQzUnknown* CreateObject(ClassID cls, InterfaceID iid, IObjectModel* model) {
  if (!model) return nullptr;
  host::Boss* boss = host::Boss::Make(cls, /*complete=*/true);
  if (!boss) return nullptr;
  IQzUnknown* answer = boss->QueryInterface(iid);
  // Drops the creation reference. After a successful query the count goes from 2 to 1, the
  // caller's; after a failed one this deletes the boss.
  boss->Release();
  return answer;
}

ClassID GetClass(IQzUnknown* obj) {
  host::Boss* boss = host::Boss::Of(obj);
  return boss ? boss->GetClassID() : 0;
}

UID GetUID(IQzUnknown* obj) {
  host::Boss* boss = host::Boss::Of(obj);
  return boss ? boss->GetUID() : kInvalidUID;
}

IDataBase* GetDataBase(IQzUnknown* obj) {
  host::Boss* boss = host::Boss::Of(obj);
  return boss ? boss->GetDataBase() : nullptr;
}

UIDRef GetUIDRef(IQzUnknown* obj) { return UIDRef(GetDataBase(obj), GetUID(obj)); }

// Does nothing for a null object or one that lives in no database.
void PreDirty(IQzUnknown* obj) {
  host::Boss* boss = host::Boss::Of(obj);
  if (boss && boss->GetDataBase()) boss->GetDataBase()->MarkDirty(boss->GetUID());
}
