/*
 * Checks that a message keeps its recipients and attachments in the order added, holds its own
 * copies of the texts, and refuses an index past the end without touching the caller's variables.
 */
#include "mail/MessageImpl.h"

#include <gtest/gtest.h>

namespace {

QzString Text(const char16_t* text) { return QzString(WideString(text)); }

TEST(MessageImplTest, AccessorsKeepOrderAndRefuseIndicesPastTheEnd) {
  mail::MessageImpl message(Text(u"Subject"), Text(u"Body"));
  message.AddRecipient(Text(u"first@example.com"), 0);
  message.AddRecipient(Text(u"Second"), 1);
  message.AddRecipient(Text(u"third@example.com"), 7);
  message.AddAttachment(FVFile::FromUTF8("/tmp/a.pdf"), Text(u"application/pdf"));
  message.AddAttachment(FVFile::FromUTF8("/tmp/b.bin"), QzString());
  ASSERT_EQ(message.GetRecipientCount(), 3u);
  ASSERT_EQ(message.GetAttachmentCount(), 2u);

  struct Case {
    uint32_t index;
    bool found;
    const char16_t* name;
    uint32_t kind;
  };
  // Read in the order 0, 2, 1, so a lookup cannot lean on the one before it. Kind 7 comes back as
  // it was stored, without a range check. Index 3 is the first past the end, and 0xFFFFFFFF would
  // wrap to 0 in a bound tested as index + 1.
  const Case recipients[] = {
      {0, true, u"first@example.com", 0}, {2, true, u"third@example.com", 7}, {1, true, u"Second", 1},
      {3, false, u"unchanged", 99},       {0xFFFFFFFF, false, u"unchanged", 99},
  };
  for (const Case& c : recipients) {
    QzString name = Text(u"unchanged");
    uint32_t kind = 99;
    EXPECT_EQ(message.GetRecipient(c.index, name, kind), c.found) << c.index;
    EXPECT_EQ(name, Text(c.name));
    EXPECT_EQ(kind, c.kind);
  }

  const FVFile untouched = FVFile::FromUTF8("/untouched");
  FVFile file = untouched;
  QzString mime = Text(u"unchanged");
  EXPECT_TRUE(message.GetAttachment(1, file, mime));
  EXPECT_EQ(file.GetPathUTF8(), "/tmp/b.bin");
  // An empty MIME type is still written and replaces the placeholder.
  EXPECT_EQ(mime, QzString());
  EXPECT_TRUE(message.GetAttachment(0, file, mime));
  EXPECT_EQ(file.GetPathUTF8(), "/tmp/a.pdf");
  EXPECT_EQ(mime, Text(u"application/pdf"));
  for (uint32_t index : {2u, 0xFFFFFFFFu}) {
    // Both are set back first, since the successful reads above have overwritten them.
    file = untouched;
    mime = Text(u"unchanged");
    EXPECT_FALSE(message.GetAttachment(index, file, mime));
    EXPECT_EQ(file, untouched);
    EXPECT_EQ(mime, Text(u"unchanged"));
  }
}

TEST(MessageImplTest, TextsAreCopies) {
  mail::MessageImpl message;
  EXPECT_EQ(message.GetSubject(), QzString());
  EXPECT_EQ(message.GetRecipientCount(), 0u);
  QzString subject = Text(u"Subject");
  message.SetSubject(subject);
  subject = Text(u"changed");
  EXPECT_EQ(message.GetSubject(), Text(u"Subject"));
  // Guards against an assignment that clears the member before reading its argument.
  message.SetSubject(message.GetSubject());  // its own member
  EXPECT_EQ(message.GetSubject(), Text(u"Subject"));
  message.SetBody(Text(u"Body"));
  message.SetBody(message.GetBody());
  EXPECT_EQ(message.GetBody(), Text(u"Body"));
}

}  // namespace
