// The script state kept while the plug-in works through FVX scripting:
// what it changes for the engine while it lives, that it puts every change
// back, and the cookie that prepares DOM scripting around it.
#include "source/components/zeb/ActiveScriptState.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/host/Document.h"
#include "platform/host/FVXScripting.h"
#include "platform/host/FrontDocument.h"
#include "platform/host/HostData.h"
#include "platform/host/HostIDs.h"
#include "platform/host/ScriptEngine.h"
#include "platform/host/UserFeedback.h"
#include "source/components/zeb/ScriptStateMagicCookieImpl.h"
#include "tests/source/HostTest.h"

namespace {

// Builds an ActiveScriptState, directly or through ScriptStateMagicCookieImpl, inside an inner
// block and compares shared settings within the block to those after it. The settings are the
// alert switch, the application and session script flags, the count of live feedback suppressors
// and the scripting record. A test therefore sets its starting values first, reads them while the
// object lives, and reads them again once the destructor has run. The assert log shows whether a
// missing engine was reported.
class ActiveScriptStateTest : public testsupport::HostTest {
 protected:
  static host::QPtr<IBoolData> Application() {
    return host::QPtr<IBoolData>(GetExecutionContextApplication(), IID_IAPPLICATIONSCRIPTSTATE);
  }
  static host::QPtr<IBoolData> Session() {
    return host::QPtr<IBoolData>(GetExecutionContextSession(), IID_ISESSIONSCRIPTSTATE);
  }
};

TEST_F(ActiveScriptStateTest, EverythingSetForTheEngineIsPutBack) {
  for (const bool alertsShown : {true, false}) {
    for (const bool applicationState : {true, false}) {
      for (const bool interactive : {true, false}) {
        for (const bool sessionState : {true, false}) {
          // The digits follow the order of the loops: 1010 in a failure message means alerts
          // shown, application flag off, interactive engine, session flag off.
          const std::string row = std::to_string(alertsShown) + std::to_string(applicationState) +
                                  std::to_string(interactive) + std::to_string(sessionState);
          CAlert::SetShowAlerts(alertsShown);
          Application()->Set(applicationState);
          Session()->Set(sessionState);
          // The engine's alert setting differs from the application's, so a change shows.
          host::QPtr<IScriptEngine> engine(host::ScriptEngine::Make(!alertsShown, interactive));
          auto* standIn = static_cast<host::ScriptEngine*>(engine.get());
          // The QPtr built for the state below takes over a reference without adding one, so this
          // AddRef supplies it. Without it the state would release the reference that engine still
          // relies on.
          engine->AddRef();
          {
            ActiveScriptState state{host::QPtr<IScriptEngine>(engine.get())};
            EXPECT_TRUE(engine->IsActive()) << row;
            // False in both cases, because the state can switch alerts off but not on: shown
            // alerts follow the engine's false, while hidden alerts stay hidden although the
            // engine asks for true.
            EXPECT_EQ(CAlert::GetShowAlerts(), alertsShown ? !alertsShown : false) << row;
            // Stays false only for a flag that started false under an interactive engine; an
            // unattended engine turns it on, and a flag already on is left on.
            EXPECT_EQ(Application()->Get(), applicationState ? true : !interactive) << row;
            EXPECT_EQ(Session()->Get(), interactive) << row;
            EXPECT_EQ(host::GetFeedbackCounts().suppressorsLive, interactive ? 0 : 1) << row;
            EXPECT_EQ(standIn->References(), 2u) << row;
          }
          EXPECT_EQ(CAlert::GetShowAlerts(), alertsShown) << row;
          EXPECT_EQ(Application()->Get(), applicationState) << row;
          EXPECT_EQ(Session()->Get(), sessionState) << row;
          EXPECT_EQ(host::GetFeedbackCounts().suppressorsLive, 0) << row;
          EXPECT_FALSE(engine->IsActive()) << row;
          EXPECT_EQ(standIn->Activations(), 1) << row;
          EXPECT_EQ(standIn->References(), 1u) << row << ": the state let its reference go";
        }
      }
    }
  }
  EXPECT_TRUE(host::AssertLog::Records().empty());
}

TEST_F(ActiveScriptStateTest, WithoutAnEngineOnlyTheReportIsMade) {
  CAlert::SetShowAlerts(kTrue);
  Application()->Set(kFalse);
  Session()->Set(kTrue);
  {
    ActiveScriptState state{host::QPtr<IScriptEngine>()};
    EXPECT_EQ(CAlert::GetShowAlerts(), kTrue);
    EXPECT_EQ(Application()->Get(), kFalse);
    EXPECT_EQ(Session()->Get(), kTrue);
    EXPECT_EQ(host::GetFeedbackCounts().suppressorsLive, 0);
    // Changed while the state lives, so that a destructor writing back the earlier kTrue would be
    // noticed.
    CAlert::SetShowAlerts(kFalse);
  }
  EXPECT_EQ(CAlert::GetShowAlerts(), kFalse) << "nothing was saved, so nothing is put back";
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>{"ActiveScriptState is missing IScriptEngine"});
}

TEST_F(ActiveScriptStateTest, TheCookiePreparesDOMScriptingAndEndsItBeforeTheStateGoes) {
  struct Case {
    uint32_t options;  // bit 2: expanded structure
    bool withFrontDocument;
    InterfaceID structure;
  };
  // 50 is 32 + 16 + 2 and so holds the bit of value 2, which is why it expects the same structure
  // as plain 2; 0 and 1 lack that bit.
  const Case cases[] = {{0, false, 0x1B40C}, {2, true, 0x1B40E}, {50, true, 0x1B40E}, {1, false, 0x1B40C}};
  host::Document document;
  host::QPtr<IScriptEngine> engine(host::ScriptEngine::Make(false, false));
  host::SetCurrentScriptEngine(engine.get());
  int round = 0;
  for (const Case& c : cases) {
    // The record is cleared every round because prepared and ended are counts; without this they
    // would add up and the expected 1 would hold in the first round only.
    host::GetFVXScripting() = {};
    host::GetFVXScripting().options = c.options;
    host::SetFrontDocument(c.withFrontDocument ? document.Root().get() : nullptr);
    {
      ScriptStateMagicCookieImpl cookie;
      const host::FVXScriptingRecord& record = host::GetFVXScripting();
      EXPECT_EQ(record.prepared, 1) << round;
      EXPECT_EQ(record.preparedWithDocument, c.withFrontDocument) << round;
      EXPECT_EQ(record.flags, 0x101u) << round;
      EXPECT_EQ(record.structure, c.structure) << round;
      EXPECT_EQ(record.ended, 0) << round;
      EXPECT_TRUE(engine->IsActive()) << round;
      EXPECT_EQ(host::GetFeedbackCounts().suppressorsLive, 1) << round << ": the engine runs unattended";
    }
    EXPECT_EQ(host::GetFVXScripting().ended, 1) << round;
    EXPECT_FALSE(engine->IsActive()) << round;
    EXPECT_EQ(host::GetFeedbackCounts().suppressorsLive, 0) << round;
    ++round;
  }
  host::SetFrontDocument(nullptr);
  host::SetCurrentScriptEngine(nullptr);
  {
    ScriptStateMagicCookieImpl cookie;
  }
  // One message in all: the four rounds with a current engine added none, and the last cookie
  // added a single one.
  EXPECT_EQ(host::AssertLog::Messages(), std::vector<std::string>{"ActiveScriptState is missing IScriptEngine"});
}

}  // namespace
