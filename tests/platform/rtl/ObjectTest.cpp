/*
 * Checks that objects report their run-time class name and that Abort raises an exception that
 * general handlers can also catch.
 */
#include <gtest/gtest.h>

#include "rtl/Exceptions.h"
#include "rtl/Object.h"
#include "rtl/Strings.h"

namespace {

class TAccountForm : public TObject {};
class TVoucherForm : public TAccountForm {};

TEST(TObject, ClassNameComesFromTheMostDerivedClass) {
  TVoucherForm form;
  // The call goes through a base reference, so the name has to come from the object and not from
  // the static type.
  const TObject& base = form;
  EXPECT_EQ(base.ClassName(), "TVoucherForm");
  EXPECT_TRUE(base.ClassNameIs("tvoucherform"));
  EXPECT_FALSE(base.ClassNameIs("TAccountForm"));
  TStringList list;
  EXPECT_EQ(list.ClassName(), "TStringList");
}

TEST(Exceptions, AbortThrowsTheSilentException) {
  EXPECT_THROW(Abort(), EAbort);
  try {
    Abort();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Operation aborted");
  }
  EConvertError error("bad number");
  EXPECT_STREQ(error.what(), "bad number");
}

}  // namespace
