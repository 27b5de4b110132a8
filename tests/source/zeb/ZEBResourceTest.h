// Fixture for the resource exchange: the plug-in in a fresh session (as
// ZEBHostTest gives it) and a fresh document.
#ifndef TESTS_SOURCE_ZEB_ZEBRESOURCETEST_H_
#define TESTS_SOURCE_ZEB_ZEBRESOURCETEST_H_

#include <memory>

#include "platform/host/Document.h"
#include "source/components/zeb/IZEBUtils.h"
#include "tests/source/zeb/ZEBHostTest.h"

namespace testsupport {

class ZEBResourceTest : public zebtest::ZEBHostTest {
 protected:
  void SetUp() override {
    ZEBHostTest::SetUp();
    doc_ = std::make_unique<host::Document>();
  }
  void TearDown() override {
    doc_.reset();
    ZEBHostTest::TearDown();
  }

  host::Document& doc() { return *doc_; }

  // What most tests start from: the swatches Blue, Red and "Blue 50%" (a
  // tint of Blue); the character style Emph, filled with the tint; the
  // paragraph style Body, based on "[Basic Paragraph]"; the stroke style
  // Dashed; and the object style Frame, based on the root object style and
  // naming Body and Dashed.
  struct Sample {
    UID blue, red, tint, emph, body, dashed, frame;
  };
  Sample AddSample() {
    using host::RefAttribute;
    Sample s{};
    s.blue = doc().AddColor(WideString(u"Blue"));
    s.red = doc().AddColor(WideString(u"Red"));
    s.tint = doc().AddTint(WideString(u"Blue 50%"), s.blue, 50);
    s.emph = doc().AddStyle(kCharacterStyleElement, WideString(u"Emph"), kInvalidUID,
                            {RefAttribute(kFillColorAttribute, s.tint)});
    s.body = doc().AddStyle(kParagraphStyleElement, WideString(u"Body"), doc().DefaultStyle(kParagraphStyleElement));
    s.dashed = doc().AddStrokeStyle(WideString(u"Dashed"));
    s.frame = doc().AddObjectStyle(WideString(u"Frame"), doc().RootObjectStyle(),
                                   {RefAttribute(kParagraphStyleAttribute, s.body),
                                    RefAttribute(kStrokeStyleAttribute, s.dashed)});
    return s;
  }

  static host::QPtr<IZEBUtils> Utils() {
    return host::QPtr<IZEBUtils>(static_cast<IZEBUtils*>(UtilsBoss::QueryUtils(IID_IZEBUTILS)));
  }
  static host::QPtr<IZEBResourceType> Kind(uint32_t typeID) {
    return host::QPtr<IZEBResourceType>(Utils()->QueryResourceType(typeID));
  }

  std::unique_ptr<host::Document> doc_;
};

}  // namespace testsupport

#endif  // TESTS_SOURCE_ZEB_ZEBRESOURCETEST_H_
