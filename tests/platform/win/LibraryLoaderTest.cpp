#include "platform/win/LibraryLoader.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/support/TempDir.h"

namespace {

// An absolute path of a shared object that is surely present: the C library.
std::string CLibraryPath() {
  Dl_info info{};
  EXPECT_NE(dladdr(reinterpret_cast<void*>(&strlen), &info), 0);
  return std::filesystem::canonical(info.dli_fname).string();
}

using StrlenFn = size_t (*)(const char*);

class LibraryLoaderTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    win::ClearLibraryMap();
    unsetenv(win::kLibraryMapVariable);
  }
  void TearDown() override {
    win::ClearLibraryMap();
    unsetenv(win::kLibraryMapVariable);
    TempDirTest::TearDown();
  }
};

TEST_F(LibraryLoaderTest, MappedNameLoadsAndFindsEntryPoints) {
  win::MapLibrary(u"KERNEL32.dll", CLibraryPath());
  for (const char16_t* name : {u"KERNEL32.dll", u"kernel32.DLL"}) {
    HMODULE library = LoadLibraryW(name);
    ASSERT_NE(library, nullptr);
    auto length = reinterpret_cast<StrlenFn>(GetProcAddress(library, "strlen"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_EQ(GetProcAddress(library, "NoSuchEntryPoint"), nullptr);
    EXPECT_EQ(FreeLibrary(library), TRUE);
  }
  HMODULE viaHost = FileUtils::LoadLibraryUsingAbsolutePath(u"Kernel32.dll", 0);
  EXPECT_NE(viaHost, nullptr);
  FreeLibrary(viaHost);
}

TEST_F(LibraryLoaderTest, NothingOutsideTheMapIsLoaded) {
  // A planted library in the current folder must not be picked up by name.
  const std::filesystem::path planted = dir() / "MAPI32.dll";
  std::filesystem::copy_file(CLibraryPath(), planted);
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(dir());
  EXPECT_EQ(LoadLibraryW(u"MAPI32.dll"), nullptr);
  EXPECT_EQ(LoadLibraryW(planted.u16string().c_str()), nullptr);
  win::MapLibrary(u"MAPI32.dll", "MAPI32.dll");  // relative: refused
  EXPECT_EQ(LoadLibraryW(u"MAPI32.dll"), nullptr);
  win::MapLibrary(u"MAPI32.dll", (dir() / "missing.so").string());
  EXPECT_EQ(LoadLibraryW(u"MAPI32.dll"), nullptr);
  // Nor is a map file named relatively: it would be read from this folder.
  win::ClearLibraryMap();
  testsupport::WriteFile(dir() / "dll.map", "MAPI32.dll=" + planted.string() + "\n");
  setenv(win::kLibraryMapVariable, "dll.map", 1);
  EXPECT_EQ(win::MappedLibraryPath(u"MAPI32.dll"), "");
  EXPECT_EQ(LoadLibraryW(u"MAPI32.dll"), nullptr);
  setenv(win::kLibraryMapVariable, (dir() / "dll.map").c_str(), 1);
  EXPECT_EQ(win::MappedLibraryPath(u"MAPI32.dll"), planted.string()) << "the same file named absolutely";
  std::filesystem::current_path(saved);
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "strlen"), nullptr);
  EXPECT_EQ(FreeLibrary(nullptr), FALSE);
}

TEST_F(LibraryLoaderTest, MapFileNamedBySettingIsReadOnEachLoad) {
  const auto mapFile = dir() / "dll.map";
  testsupport::WriteFile(mapFile, "# system libraries\n\n  MAPI32.dll = " + CLibraryPath() + "  \nbroken line\n");
  setenv(win::kLibraryMapVariable, mapFile.c_str(), 1);
  EXPECT_EQ(win::MappedLibraryPath(u"mapi32.dll"), CLibraryPath());
  HMODULE library = LoadLibraryW(u"mapi32.dll");
  ASSERT_NE(library, nullptr);
  FreeLibrary(library);
  EXPECT_EQ(LoadLibraryW(u"broken line"), nullptr);

  testsupport::WriteFile(mapFile, "OTHER.dll=" + CLibraryPath() + "\n");
  EXPECT_EQ(LoadLibraryW(u"MAPI32.dll"), nullptr);
  // A mapping made in the program wins over the file.
  win::MapLibrary(u"OTHER.dll", "/nonexistent/other.so");
  EXPECT_EQ(LoadLibraryW(u"OTHER.dll"), nullptr);
  win::UnmapLibrary(u"other.DLL");
  library = LoadLibraryW(u"OTHER.dll");
  EXPECT_NE(library, nullptr);
  FreeLibrary(library);
}

}  // namespace
