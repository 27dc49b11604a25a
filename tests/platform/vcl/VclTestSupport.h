#pragma once
// The shared fixture of the component-model tests: a clean application for each test, handler
// exceptions turned into failures, and no form left behind.
#include <gtest/gtest.h>

#include <memory>

#include "vcl/Vcl.h"
#include "winapi/Windows.h"

namespace vcltest {

struct ComponentDeleter {
  void operator()(TComponent* c) const { delete c; }
};
template <class T>
using Owned = std::unique_ptr<T, ComponentDeleter>;

template <class T, class... Args>
Owned<T> Make(TComponent* owner = nullptr, Args&&... args) {
  return Owned<T>(Create<T>(owner, std::forward<Args>(args)...));
}

// A control of a form, with its parent set.
template <class T>
T* Add(TWinControl* parent, TComponent* owner = nullptr) {
  T* control = Create<T>(owner ? owner : parent);
  control->SetParent(parent);
  return control;
}

class VclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->MessageLog.clear();
    Application->OnException = [](TObject*, Exception& e) { ADD_FAILURE() << "handler raised: " << e.Message; };
  }

  void TearDown() override {
    Application->ProcessMessages();
    Application->ModalRunner = nullptr;
    Application->MessageHook = nullptr;
    Application->OnException = nullptr;
    Application->SetMainForm(nullptr);
    EXPECT_EQ(Screen->FormCount(), 0) << "a test left a form behind";
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
    EXPECT_FALSE(Application->KeysPending());
  }
};

}  // namespace vcltest
