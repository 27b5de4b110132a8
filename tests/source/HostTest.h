// Fixture for every test that runs in the stand-in host: a fresh session
// and scratch folder per test, an empty assertion log, shared libraries
// that all bind, and at the end a check that no object outlived the test.
#ifndef TESTS_SOURCE_HOSTTEST_H_
#define TESTS_SOURCE_HOSTTEST_H_

#include <gtest/gtest.h>

#include <memory>

#include "platform/host/Assert.h"
#include "platform/host/Document.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ImplementationRegistry.h"
#include "platform/host/ObjectModel.h"
#include "platform/host/Session.h"
#include "platform/host/SharedLibraries.h"
#include "tests/support/TempDir.h"

namespace testsupport {

class HostTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    host::AssertLog::Clear();
    host::ResetSharedLibraries();
    ASSERT_TRUE(host::StartSession());
  }

  void TearDown() override {
    host::EndSession();
    EXPECT_EQ(host::LiveBossCount(), 0u) << "an object outlived the test";
    EXPECT_EQ(host::LiveImplementationCount(), 0u) << "an implementation outlived the test";
    host::ResetSharedLibraries();
    TempDirTest::TearDown();
  }

  // The session's registry, as a module sees it.
  static host::QPtr<IImplementationRegistry> Registry() {
    return host::QPtr<IImplementationRegistry>(GetExecutionContextSession(),
                                               IID_IIMPLEMENTATIONREGISTRY);
  }

  // Registers Impl under id for the module `plugin`, as a module's factories would.
  template <class Impl>
  static bool Register(ImplementationID id, PluginID plugin = 7) {
    using Procs = host::ImplementationProcs<Impl>;
    return Registry()->RegisterImplementation(plugin, id, &Procs::Create, &Procs::Destroy,
                                              &Procs::Size, Procs::ReadWriteProc(), nullptr,
                                              nullptr) != kFalse;
  }
};

// For tests that work in one document: the test makes `doc_` in its SetUp,
// once it has registered what the document needs, and the document is
// closed here before the session ends.
class HostDocumentTest : public HostTest {
 protected:
  void TearDown() override {
    doc_.reset();
    HostTest::TearDown();
  }

  host::Document& doc() { return *doc_; }
  IDataBase* db() { return doc_->DataBase(); }

  std::unique_ptr<host::Document> doc_;
};

}  // namespace testsupport

#endif  // TESTS_SOURCE_HOSTTEST_H_
