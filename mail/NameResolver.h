// Resolving a recipient's name to a display name, an address and an entry
// ID through an address book, and loading the system's address book.
//
// The search hands a distribution list to a member search, which opens it
// and searches its members in batches; lists inside lists are followed to a
// depth of 25, so a list that contains itself ends with MAPI_E_FOLDER_CYCLE
// rather than without end. Each entry handled overwrites the outputs, so a
// list stands for the last member handled.
#ifndef MAIL_NAMERESOLVER_H_
#define MAIL_NAMERESOLVER_H_

#include <cstdint>
#include <vector>

#include "mail/Allocators.h"
#include "platform/host/WideString.h"
#include "platform/win/AddressBook.h"

namespace mail {

class NameResolver {
 public:
  virtual ~NameResolver() = default;
  virtual bool Resolve(const QzString& name, QzString& displayName, QzString& address,
                       std::vector<uint8_t>& entryId) = 0;
};

class BaseResolverImpl : public NameResolver {
 public:
  static constexpr uint32_t kMaxListDepth = 25;

  // True when the search ends without a negative result.
  bool Resolve(const QzString& name, QzString& displayName, QzString& address,
               std::vector<uint8_t>& entryId) override;

  virtual IAddrBook* GetAddressBook() = 0;
  virtual WabOrMapiAllocator* GetAllocator() = 0;

 private:
  struct Outputs {
    QzString& displayName;
    QzString& address;
    std::vector<uint8_t>& entryId;
  };

  HRESULT SearchList(LPADRLIST list, Outputs& out);
  HRESULT HandleEntry(const SPropValue* props, ULONG count, Outputs& out);
  HRESULT SearchMembers(const SPropValue* props, ULONG count, Outputs& out);

  uint32_t depth_ = 0;
};

// The loaded address book; every part is null when it is not loaded.
struct AddressBookTriple {
  HMODULE library = nullptr;
  IAddrBook* addressBook = nullptr;
  IWABObject* wabObject = nullptr;
};

// Loads the library named by HKEY_LOCAL_MACHINE "Software\Microsoft\WAB\DLLPath"
// (else "WAB32.DLL") and opens it; on any failure the triple is left empty.
void LoadAddressBook(AddressBookTriple& triple, HWND parent);
// Releases both objects and frees the library.
void ReleaseAddressBook(AddressBookTriple& triple);

class WABResolver final : public BaseResolverImpl {
 public:
  WABResolver() = default;
  WABResolver(const WABResolver&) = delete;
  WABResolver& operator=(const WABResolver&) = delete;
  ~WABResolver() override;

  // False when the library or one of its objects is missing.
  bool Load(HWND parent);
  IAddrBook* GetAddressBook() override { return book_.addressBook; }
  WabOrMapiAllocator* GetAllocator() override { return &allocator_; }

 private:
  AddressBookTriple book_;
  WabAllocator allocator_{nullptr};
};

}  // namespace mail

#endif  // MAIL_NAMERESOLVER_H_
