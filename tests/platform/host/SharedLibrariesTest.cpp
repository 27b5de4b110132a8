/*
 * Checks the chain by which a shared XML parser is reached: the user object gives an address
 * procedure, dwl::Init takes it, and only then can Kro8SharedExpat::Bind succeed and Procs() hand
 * out a table of functions. Faults and call counts sit in one set of host controls, which the
 * tests change and read back. Other tests cover the shutdown list and the replacement of the
 * function table while a parser is in use.
 */
#include "platform/host/SharedLibraries.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/source/HostTest.h"

namespace {

using SharedLibrariesTest = testsupport::HostTest;

// The termination procedures are lambdas without captures, so they need a variable outside the
// test to write to.
std::vector<std::string> gTerminated;

TEST_F(SharedLibrariesTest, SharedParserBindsThroughTheBindingAndParses) {
  SharedLibAddressProc addressProc = HxUser::Instance()->GetSharedLibAddressProc();
  ASSERT_NE(addressProc, nullptr);
  // This early attempt is turned away before it reaches the library, which is why bindCalls is
  // still 1 at the end of the test after two calls of Bind.
  EXPECT_EQ(Kro8SharedExpat::Bind(addressProc, 0x07000000, nullptr), 0) << "no binding yet";
  ASSERT_TRUE(dwl::Init(addressProc));
  void* handle = nullptr;
  ASSERT_NE(Kro8SharedExpat::Bind(addressProc, 0x07000000, &handle), 0);
  EXPECT_NE(handle, nullptr);
  EXPECT_EQ(host::GetSharedLibraryControls().lastBindVersion, 0x07000000u);

  const Kro8ExpatProcs* procs = Kro8SharedExpat::Procs();
  ASSERT_NE(procs, nullptr);
  std::vector<std::string> names;
  Kro8Expat_Parser parser = procs->Kro8Expat_ParserCreate(nullptr);
  procs->Kro8Expat_SetUserData(parser, &names);
  procs->Kro8Expat_SetElementHandler(
      parser,
      [](void* user, const char* name, const char**) {
        static_cast<std::vector<std::string>*>(user)->push_back(name);
      },
      nullptr);
  const std::string xml = "<a><b/><c>t</c></a>";
  EXPECT_EQ(procs->Kro8Expat_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
  // The previous call passed 1 as its last argument and so ended the document. A further piece,
  // here also malformed, must give 0 and leave an error code.
  EXPECT_EQ(procs->Kro8Expat_Parse(parser, "<", 1, 1), 0);
  EXPECT_NE(procs->Kro8Expat_GetErrorCode(parser), 0);
  procs->Kro8Expat_ParserFree(parser);

  Kro8SharedExpat::Unbind();
  EXPECT_EQ(Kro8SharedExpat::Procs(), nullptr) << "the table goes with the binding";
  EXPECT_EQ(host::GetSharedLibraryControls().bindCalls, 1);
  EXPECT_EQ(host::GetSharedLibraryControls().unbindCalls, 1);
}

TEST_F(SharedLibrariesTest, EachStepCanBeMadeToFail) {
  host::GetSharedLibraryControls().nullAddressProc = true;
  EXPECT_EQ(HxUser::Instance()->GetSharedLibAddressProc(), nullptr);
  EXPECT_FALSE(dwl::Init(nullptr));
  // Each fault is cleared before the next one is set, so a failure can come from one cause only.
  // The assignment resets the call counts too.
  host::GetSharedLibraryControls() = {};

  host::GetSharedLibraryControls().dwlFails = true;
  EXPECT_FALSE(dwl::Init(HxUser::Instance()->GetSharedLibAddressProc()));
  EXPECT_FALSE(dwl::IsInitialized());
  host::GetSharedLibraryControls() = {};

  host::GetSharedLibraryControls().sharedExpatMissing = true;
  SharedLibAddressProc addressProc = HxUser::Instance()->GetSharedLibAddressProc();
  ASSERT_TRUE(dwl::Init(addressProc));
  EXPECT_EQ(Kro8SharedExpat::Bind(addressProc, 0x07000000, nullptr), 0);
  EXPECT_EQ(Kro8SharedExpat::Procs(), nullptr);
  // Unlike an attempt before Init, this one reaches the library and fails there, so it is counted.
  EXPECT_EQ(host::GetSharedLibraryControls().bindCalls, 1);
}

TEST_F(SharedLibrariesTest, TerminateRunsTheTerminationListNewestFirst) {
  gTerminated.clear();
  ASSERT_TRUE(dwl::Init(HxUser::Instance()->GetSharedLibAddressProc()));
  dwl::AddTerminationProc([] { gTerminated.push_back("first"); });
  dwl::AddTerminationProc([] { gTerminated.push_back("second"); });
  dwl::Terminate();
  EXPECT_FALSE(dwl::IsInitialized());
  EXPECT_EQ(dwl::GetExport(Kro8SharedExpat::kLibraryName, Kro8SharedExpat::kBindOrdinal), nullptr);
  EXPECT_EQ(gTerminated, (std::vector<std::string>{"second", "first"}));
  // A repeated Terminate must find the list empty; otherwise the size would grow from 2 to 4.
  dwl::Terminate();
  EXPECT_EQ(gTerminated.size(), 2u) << "the list runs once";
}

TEST_F(SharedLibrariesTest, ARenewedTableCountsItsOwnCallsAndTheOldOneStillWorks) {
  SharedLibAddressProc addressProc = HxUser::Instance()->GetSharedLibAddressProc();
  ASSERT_TRUE(dwl::Init(addressProc));
  ASSERT_NE(Kro8SharedExpat::Bind(addressProc, 0x07000000, nullptr), 0);
  const Kro8ExpatProcs* first = Kro8SharedExpat::Procs();
  ASSERT_NE(first, nullptr);
  Kro8Expat_Parser parser = first->Kro8Expat_ParserCreate(nullptr);
  host::RenewExpatTable();
  const Kro8ExpatProcs* second = Kro8SharedExpat::Procs();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // The parser was created through the first table and is used through the second: the tables
  // differ in whose calls they count, not in the parsers they accept.
  EXPECT_EQ(second->Kro8Expat_Parse(parser, "<a/>", 4, 1), 1);
  EXPECT_EQ(first->Kro8Expat_GetCurrentLineNumber(parser), 1u);
  second->Kro8Expat_ParserFree(parser);

  const host::ExpatCallCounts old = host::GetExpatCallCounts(first);
  const host::ExpatCallCounts fresh = host::GetExpatCallCounts(second);
  // One create and one line query went through the first table, one parse and one free through the
  // second. A call booked on the wrong table would show in one of the zeros.
  EXPECT_EQ(old.parserCreate, 1);
  EXPECT_EQ(old.parse, 0);
  EXPECT_EQ(old.getCurrentLineNumber, 1);
  EXPECT_EQ(fresh.parserCreate, 0);
  EXPECT_EQ(fresh.parse, 1);
  EXPECT_EQ(fresh.parserFree, 1);
  EXPECT_EQ(host::GetExpatCallCounts(nullptr).parse, 0);
}

}  // namespace

