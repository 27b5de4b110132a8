// Primitive types of the host object model.
//
// Classes, interfaces, implementations and error codes are four separate
// number spaces: one value may name a class, an interface, an implementation
// and an error at once, so every table keyed by one of them is kept apart.
#ifndef PLATFORM_HOST_TYPES_H_
#define PLATFORM_HOST_TYPES_H_

#include <cstddef>
#include <cstdint>

// Modules are built with hidden visibility; the host's API stays visible to them.
#pragma GCC visibility push(default)

// The host's 16-bit boolean: 0 is false and any other value is true.
using bool16 = int16_t;
constexpr bool16 kTrue = 1;
constexpr bool16 kFalse = 0;

// 0 success, 1 a failure without a code of its own, otherwise a module's code.
using HostError = int32_t;
constexpr HostError kSuccess = 0;
constexpr HostError kFailure = 1;

using ClassID = uint32_t;
using InterfaceID = uint32_t;
using ImplementationID = uint32_t;
using PluginID = uint32_t;

// An object number within one database; 0 names no object.
using UID = uint32_t;
constexpr UID kInvalidUID = 0;

// A four-character code, first character in the high byte ('ZEBo').
using ScriptID = uint32_t;
constexpr ScriptID FourCC(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

#pragma GCC visibility pop

#endif  // PLATFORM_HOST_TYPES_H_
