// The text form of attribute values in FVX markup.
//
// "s:" text, "i:" integer, "d:" real, "b:true" or "b:false", "o:" and the
// target's Self, "l:[item,item]" a list and "r:{abcd=item,efgh=item}" a
// record, where items use the same form and "\" escapes the characters
// "\,[]{}" inside them. Decoding gives references as unresolved ones, by
// the Self text they name.
#ifndef PLATFORM_HOST_FVXVALUES_H_
#define PLATFORM_HOST_FVXVALUES_H_

#include <optional>

#include "platform/host/DataBase.h"
#include "platform/host/ScriptData.h"

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

namespace host {

// References are written by the Self of their target in `db`; one whose
// target has no Self is written as "o:".
WideString EncodeFVXValue(const ScriptData& value, IDataBase* db);
// Nothing for a text that is not a value of this form.
std::optional<ScriptData> DecodeFVXValue(const WideString& text);

}  // namespace host

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_FVXVALUES_H_
