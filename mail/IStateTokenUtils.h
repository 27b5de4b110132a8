// The host utility 0x681, as the Extended MAPI sender uses it: a state token
// taken before the mail library runs and handed back afterwards, whatever
// happened in between. What the token stands for is the host's business.
#ifndef MAIL_ISTATETOKENUTILS_H_
#define MAIL_ISTATETOKENUTILS_H_

#include <cstdint>

#include "platform/host/Unknown.h"

constexpr InterfaceID IID_ISTATETOKENUTILS = 0x681;

class IStateTokenUtils : public IQzUnknown {
 public:
  virtual int32_t TakeStateToken() = 0;
  virtual void GiveBackStateToken(int32_t token) = 0;

 protected:
  ~IStateTokenUtils() = default;
};

#endif  // MAIL_ISTATETOKENUTILS_H_
