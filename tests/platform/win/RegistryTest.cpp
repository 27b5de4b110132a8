#include "platform/win/Registry.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { win::ClearRegistry(); }
  void TearDown() override { win::ClearRegistry(); }
};

TEST_F(RegistryTest, EmptyByDefault) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", 0, KEY_QUERY_VALUE, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  char buffer[8];
  LONG size = sizeof buffer;
  EXPECT_EQ(RegQueryValueW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\WAB\\DLLPath", reinterpret_cast<LPWSTR>(buffer),
                           &size),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, NarrowQueryFollowsTheSizeRules) {
  win::SetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", "", std::string("Mailer", 7));
  win::SetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", "Raw", "ABC");  // no NUL
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\clients\\MAIL", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Clients", 0, KEY_QUERY_VALUE, &parent), ERROR_SUCCESS);
  HKEY child = nullptr;
  EXPECT_EQ(RegOpenKeyExA(parent, "Mail", 0, KEY_QUERY_VALUE, &child), ERROR_SUCCESS);

  struct Case {
    HKEY key;
    const char* value;
    DWORD bufferSize;
    LSTATUS status;
    DWORD size;
    const char* bytes;
  };
  const Case cases[] = {
      {key, nullptr, 7, ERROR_SUCCESS, 7, "Mailer"},  // default value, exact fit
      {child, "", 64, ERROR_SUCCESS, 7, "Mailer"},
      {key, nullptr, 6, ERROR_MORE_DATA, 7, nullptr},
      {key, "raw", 3, ERROR_SUCCESS, 3, "ABC"},  // stored as given, unterminated
      {key, "Missing", 8, ERROR_FILE_NOT_FOUND, 8, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(default)" : c.value);
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    DWORD size = c.bufferSize;
    DWORD type = 99;
    EXPECT_EQ(RegQueryValueExA(c.key, c.value, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size), c.status);
    EXPECT_EQ(size, c.size);
    if (c.bytes != nullptr) {
      EXPECT_EQ(std::string(buffer, size), std::string(c.bytes, c.size));
      EXPECT_EQ(buffer[size], 'x');
      EXPECT_EQ(type, REG_SZ);
    }
  }
  DWORD sizeOnly = 0;
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &sizeOnly), ERROR_SUCCESS);
  EXPECT_EQ(sizeOnly, 7u);

  for (HKEY open : {key, parent, child}) EXPECT_EQ(RegCloseKey(open), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, WideQuerySizesInBytes) {
  win::SetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\WAB\\DLLPath", "", win::WideValue(u"wab.dll"));
  char16_t buffer[16] = {};
  LONG size = sizeof buffer;
  EXPECT_EQ(RegQueryValueW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\WAB\\DLLPath", buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 16);  // seven units and the NUL
  EXPECT_EQ(std::u16string(buffer), u"wab.dll");

  size = 8;
  EXPECT_EQ(RegQueryValueW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\WAB\\DLLPath", buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 16);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, u"software\\microsoft\\wab\\dllpath", &key), ERROR_SUCCESS);
  size = 0;
  EXPECT_EQ(RegQueryValueW(key, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 16);
  RegCloseKey(key);
}

}  // namespace
