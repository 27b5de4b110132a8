// The host's script side: providers asked in turn, the script utility's
// answers, parameter conversions, file types by name, and the states and
// feedback that scripting changes, each fresh in a new session.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/FVXScriptUtils.h"
#include "platform/host/FileTypes.h"
#include "platform/host/HostData.h"
#include "platform/host/ScriptEngine.h"
#include "platform/host/ScriptProvider.h"
#include "platform/host/ScriptUtils.h"
#include "platform/host/UserFeedback.h"
#include "tests/source/HostTest.h"

namespace {

namespace fs = std::filesystem;

constexpr ClassID kFirstProviderBoss = 0x7E570001;
constexpr ClassID kSecondProviderBoss = 0x7E570002;
constexpr ImplementationID kFirstProviderImpl = 0x7E570101;
constexpr ImplementationID kSecondProviderImpl = 0x7E570102;

// The log is one static list written by both providers. It outlives a test, so whoever reads it
// has to clear it first.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Knows "frst" and answers 11 for it.
class FirstProvider final : public CScriptProvider {
 public:
  explicit FirstProvider(IQzUnknown* boss) : CScriptProvider(boss) {}
  HostError HandleMethod(ScriptID method, IScriptRequestData* request, IScript* target) override {
    Calls().push_back("first " + host::ScriptIDText(method));
    // The base class call is what says "not handled" and lets the question go on to the next
    // provider. Any value of one's own, such as 11, ends the search.
    return method == FourCC("frst") ? 11 : CScriptProvider::HandleMethod(method, request, target);
  }
};

// Knows "frst" and "scnd" and answers 22 for both.
class SecondProvider final : public CScriptProvider {
 public:
  explicit SecondProvider(IQzUnknown* boss) : CScriptProvider(boss) {}
  HostError HandleMethod(ScriptID method, IScriptRequestData* request, IScript* target) override {
    Calls().push_back("second " + host::ScriptIDText(method));
    // "frst" is known here too, on purpose: if this provider were asked first, the test would get
    // 22 in place of 11.
    return method == FourCC("frst") || method == FourCC("scnd")
               ? 22
               : CScriptProvider::HandleMethod(method, request, target);
  }
};

class ScriptingTest : public testsupport::HostTest {
 protected:
  template <class I>
  static host::QPtr<I> Utils(InterfaceID iid) {
    return host::QPtr<I>(static_cast<I*>(UtilsBoss::QueryUtils(iid)));
  }
  static host::QPtr<IBoolData> State(IQzUnknown* object, InterfaceID iid) {
    return host::QPtr<IBoolData>(object, iid);
  }
};

TEST_F(ScriptingTest, ProvidersAreAskedInDeclarationOrderUntilOneAnswers) {
  Calls().clear();
  ASSERT_TRUE(Register<FirstProvider>(kFirstProviderImpl));
  ASSERT_TRUE(Register<SecondProvider>(kSecondProviderImpl));
  // The service listed last in the declaration is what makes a class count as a script provider.
  // The order of these two declarations is the order in which the providers are asked.
  host::DeclareClass({kFirstProviderBoss, false, {{IID_ISCRIPTPROVIDER, kFirstProviderImpl}}, {kScriptProviderService}});
  host::DeclareClass({kSecondProviderBoss, false, {{IID_ISCRIPTPROVIDER, kSecondProviderImpl}}, {kScriptProviderService}});
  host::ScriptRequest request;
  EXPECT_EQ(host::RunScriptMethod(FourCC("frst"), &request, nullptr), 11);
  EXPECT_EQ(host::RunScriptMethod(FourCC("scnd"), &request, nullptr), 22);
  EXPECT_EQ(host::RunScriptMethod(FourCC("none"), &request, nullptr), kScriptErrorNotHandled);
  // The log shows where each search stopped: "frst" ended at the first provider, "scnd" was passed
  // on once, and "none" went through both before the caller got the not-handled error.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"first frst", "first scnd", "second scnd", "first none", "second none"}));
  EXPECT_EQ(host::LiveBossCount(kFirstProviderBoss) + host::LiveBossCount(kSecondProviderBoss), 0u)
      << "each provider lives for one question";
}

TEST_F(ScriptingTest, TheScriptUtilityNamesTheParameterOnTheRequest) {
  host::QPtr<IScriptUtils> utils = Utils<IScriptUtils>(IID_ISCRIPTUTILS);
  ASSERT_TRUE(utils);
  host::ScriptRequest request(RequestContext{{5, 1}});
  request.SetParameter(FourCC("SVif"), ScriptData::Int(4));
  ScriptData value;
  // A failed lookup is recorded as well. Asked() therefore lists "SVfo" before "SVif", in the
  // order of asking, though only "SVif" was ever set.
  EXPECT_FALSE(request.ExtractRequestData(FourCC("SVfo"), value));
  EXPECT_TRUE(request.ExtractRequestData(FourCC("SVif"), value));
  EXPECT_EQ(value.GetInt(), 4);
  EXPECT_EQ(request.Asked(), (std::vector<ScriptID>{FourCC("SVfo"), FourCC("SVif")}));
  EXPECT_EQ(request.GetRequestContext().version, (ScriptVersion{5, 1}));

  // The return value and the details go separate ways: the caller gets the error code to return,
  // while the parameter's ID and a readable reason are left on the request.
  EXPECT_EQ(utils->MissingParameter(&request, FourCC("SVfo")), kScriptErrorMissingParameter);
  EXPECT_EQ(request.ErrorParameter(), FourCC("SVfo"));
  EXPECT_EQ(request.ErrorReason().ToUTF8(), "the parameter 'SVfo' is missing");
  // The third argument is a more exact cause, but both the returned code and the one kept on the
  // request are the general bad-parameter error. The second call also replaces the parameter that
  // the first one had stored.
  EXPECT_EQ(utils->BadParameter(&request, FourCC("SVif"), kScriptErrorNotText), kScriptErrorBadParameter);
  EXPECT_EQ(request.ErrorCode(), kScriptErrorBadParameter);
  EXPECT_EQ(request.ErrorParameter(), FourCC("SVif"));
  EXPECT_NE(kScriptErrorMissingParameter, kScriptErrorBadParameter);
  // Without a request there is nowhere to leave details, and the error code must still come back.
  EXPECT_EQ(utils->MissingParameter(nullptr, FourCC("SVfo")), kScriptErrorMissingParameter);

  // The major number decides before the minor one, so 5.9 comes before 6.0 although 9 is greater
  // than 0.
  EXPECT_LT((ScriptVersion{5, 9}), (ScriptVersion{6, 0}));
  EXPECT_LT((ScriptVersion{6, 0}), (ScriptVersion{6, 1}));
  EXPECT_LT((ScriptVersion{6, 9}), (ScriptVersion{7, 0}));
}

TEST_F(ScriptingTest, ValuesConvertToFilesOnlyFromAbsolutePaths) {
  const fs::path existing = dir() / "there.txt";
  testsupport::WriteFile(existing, "x");
  struct Case {
    ScriptData value;
    bool16 mayNotExist;
    HostError expected;
  };
  // The same missing path succeeds or fails by mayNotExist alone. Relative and empty texts are
  // refused even when the file may be missing, and values that are not text get an error of their
  // own. The path with a zero character is built with its length, 8, because the literal would
  // otherwise end after "/tmp/a".
  const Case cases[] = {
      {ScriptData::String(WideString::FromUTF8(existing.string())), kFalse, kSuccess},
      {ScriptData::String(WideString::FromUTF8((dir() / "new.txt").string())), kTrue, kSuccess},
      {ScriptData::String(WideString::FromUTF8((dir() / "new.txt").string())), kFalse, kScriptErrorNoSuchFile},
      {ScriptData::String(u"relative.txt"), kTrue, kScriptErrorNotAFile},
      {ScriptData::String(u""), kTrue, kScriptErrorNotAFile},
      {ScriptData::String(WideString(std::u16string(u"/tmp/a\0b", 8))), kTrue, kScriptErrorNotAFile},
      {ScriptData::Int(3), kTrue, kScriptErrorNotText},
      {ScriptData::Bool(true), kTrue, kScriptErrorNotText},
  };
  for (const Case& c : cases) {
    // The file starts with a recognisable path so that the failing cases can show that GetFile
    // leaves its output alone.
    FVFile file = FVFile::FromUTF8("/unchanged");
    EXPECT_EQ(c.value.GetFile(&file, RequestContext{}, c.mayNotExist), c.expected) << c.value.GetValueAsString().ToUTF8();
    if (c.expected == kSuccess) {
      EXPECT_EQ(file.GetPath(), c.value.GetString());
    } else {
      EXPECT_EQ(file, FVFile::FromUTF8("/unchanged"));
    }
  }
  WideString text;
  EXPECT_EQ(ScriptData::String(u"a/b").GetWideString(text), kSuccess);
  EXPECT_EQ(text, WideString(u"a/b"));
  // Numbers are not turned into text by GetWideString, although GetValueAsString above gives a
  // printable form for the test messages.
  EXPECT_EQ(ScriptData::Int(1).GetWideString(text), kScriptErrorNotText);
}

TEST_F(ScriptingTest, FileTypesComeFromTheExtensionWithoutRegardToCase) {
  // Only the part after the last dot counts, in either case. "/a/fvjb" has no dot, "x.fvjb.txt"
  // ends in another extension and "x." in an empty one, so all three give 0, the answer for an
  // unknown type.
  const std::pair<const char*, uint32_t> cases[] = {{"/a/Manifest.fvjb", 312}, {"/a/B.FVJB", 312},
                                                    {"/a/r.fvrs", 311},        {"/a/r.fvrf", 311},
                                                    {"/a/fvjb", 0},            {"/a/x.fvjb.txt", 0},
                                                    {"/a/x.", 0}};
  for (const auto& [path, type] : cases) {
    EXPECT_EQ(FileTypeRegistry::GetFileTypeInfoIDForFile(FVFile::FromUTF8(path)), type) << path;
  }
}

TEST_F(ScriptingTest, ScriptingStatesAndFeedbackStartAfreshWithEverySession) {
  // The first round changes every state it has checked and then restarts the session. The second
  // round makes the same opening checks, so anything that survives the restart fails there, with
  // the round number in the message.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(CAlert::GetShowAlerts(), kTrue) << round;
    // This is a reference to the live counters, so the later checks read current values without
    // asking again.
    const host::FeedbackCounts& counts = host::GetFeedbackCounts();
    EXPECT_EQ(counts.suppressorsLive + counts.waitCursorsAcquired + counts.animations, 0) << round;
    host::QPtr<IBoolData> application = State(GetExecutionContextApplication(), IID_IAPPLICATIONSCRIPTSTATE);
    host::QPtr<IBoolData> session = State(GetExecutionContextSession(), IID_ISESSIONSCRIPTSTATE);
    ASSERT_TRUE(application && session);
    EXPECT_EQ(application->Get() + session->Get(), 0) << round;
    EXPECT_EQ(host::GetFVXScripting().prepared, 0) << round;
    host::QPtr<IFVXScriptUtils> fvx = Utils<IFVXScriptUtils>(IID_IFVXSCRIPTUTILS);
    ASSERT_TRUE(fvx);
    host::QPtr<IScriptEngine> own(fvx->QueryScriptEngine());
    ASSERT_TRUE(own) << "the host's own engine";
    EXPECT_TRUE(own->IsInteractive() && own->GetShowAlerts() && !own->IsActive()) << round;
    own.reset();

    application->Set(kTrue);
    EXPECT_EQ(session->Get(), kFalse) << "two states, not one";
    CAlert::SetShowAlerts(kFalse);
    {
      SuppressProgressBarDisplay hidden(kTrue);
      SuppressProgressBarDisplay notHidden(kFalse);
      // Two suppressors exist at this point but only the one made with kTrue counts as hiding the
      // progress bar.
      EXPECT_EQ(counts.suppressorsLive, 1);
      std::unique_ptr<WaitCursor> cursor = AcquireWaitCursor();
      cursor->Animate();
      EXPECT_EQ(counts.waitCursorsLive, 1);
    }
    // Leaving the block destroys the cursor and both suppressors, which brings the live counts
    // back to 0. The animation count is a running total and stays at 1.
    EXPECT_EQ(counts.suppressorsLive + counts.waitCursorsLive, 0);
    EXPECT_EQ(counts.animations, 1);

    host::QPtr<IScriptEngine> engine(host::ScriptEngine::Make(false, true));
    host::SetCurrentScriptEngine(engine.get());
    host::QPtr<IScriptEngine> current(fvx->QueryScriptEngine());
    // Once an engine has been set as current, the utility hands out that one and no longer the
    // host's own.
    EXPECT_EQ(current.get(), engine.get());
    fvx->PrepareDOMScripting(nullptr, 0x101, 0x1B40C);
    EXPECT_EQ(host::GetFVXScripting().prepared, 1);
    // The third argument of PrepareDOMScripting is the one that must arrive as the structure.
    EXPECT_EQ(host::GetFVXScripting().structure, 0x1B40Cu);
    host::QPtr<IFVXScriptingSession> scripting(GetExecutionContextSession(), IID_IFVXSCRIPTINGSESSION);
    ASSERT_TRUE(scripting);
    scripting->EndDOMScripting();
    EXPECT_EQ(host::GetFVXScripting().ended, 1);
    // Every holder on session objects is released before the session ends. `current` points to the
    // same engine as `engine`, so keeping it would also spoil the reference count checked below.
    current.reset();
    application.reset();
    session.reset();
    fvx.reset();
    scripting.reset();

    host::EndSession();
    // The new session is what the next round starts from.
    ASSERT_TRUE(host::StartSession());
    // `engine` is kept across the restart on purpose. A count of 1 means that this holder is the
    // last one and that the session gave up the reference it took when the engine became current.
    EXPECT_EQ(static_cast<host::ScriptEngine*>(engine.get())->References(), 1u) << "the session let it go";
  }
}

}  // namespace
