/*
 * Checks the Windows calls for keys, time, libraries and message boxes that winapi/Windows.h
 * provides. The key sink, the tick source and the sleep handler are shared by all tests, so a test
 * that replaces one puts it back before it ends; the test on the real clock depends on that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "winapi/Windows.h"

namespace {

struct KeyRecord {
  BYTE Vk;
  DWORD Flags;
  bool operator==(const KeyRecord&) const = default;
};
// Global because the sink is a plain function with nowhere to keep state; each test that uses it
// clears it first.
std::vector<KeyRecord> received;
void RecordKey(BYTE vk, BYTE, DWORD flags, ULONG_PTR) { received.push_back({vk, flags}); }

TEST(Keyboard, KeyEventsReachTheRegisteredSinkInOrder) {
  received.clear();
  TKeyEventSink previous = SetKeyEventSink(&RecordKey);
  keybd_event(VK_SHIFT, 0, 0, 0);
  keybd_event(VK_TAB, 0, 0, 0);
  keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
  EXPECT_EQ(SetKeyEventSink(previous), &RecordKey);
  std::vector<KeyRecord> expected{{VK_SHIFT, 0}, {VK_TAB, 0}, {VK_TAB, KEYEVENTF_KEYUP}, {VK_SHIFT, KEYEVENTF_KEYUP}};
  EXPECT_EQ(received, expected);
}

TEST(Keyboard, WithoutSinkKeysGoNowhere) {
  received.clear();
  TKeyEventSink previous = SetKeyEventSink(nullptr);
  keybd_event(VK_RETURN, 0, 0, 0);
  SetKeyEventSink(previous);
  EXPECT_TRUE(received.empty());
}

TEST(Time, TickAndSleepCanRunOnATestClock) {
  DWORD now = 1000;
  // Both lambdas hold a reference to the local now, so they must be taken out before it goes out
  // of scope. The sleeps only add to it: 1000 + 1000 + 250 = 2250, less the start of 1000 gives
  // 1250.
  SetTickCountSource([&] { return now; });
  SetSleepHandler([&](DWORD ms) { now += ms; });
  DWORD start = GetTickCount();
  Sleep(1000);
  Sleep(250);
  EXPECT_EQ(GetTickCount() - start, 1250u);
  SetTickCountSource(nullptr);
  SetSleepHandler(nullptr);
}

TEST(Time, RealClockAdvancesAcrossASleep) {
  DWORD start = GetTickCount();
  Sleep(20);
  // Unsigned difference: correct across the 2^32 wrap as well.
  EXPECT_GE(static_cast<DWORD>(GetTickCount() - start), 15u);
}

TEST(Library, LoadsResolvesAndFrees) {
  HMODULE lib = LoadLibrary("libm.so.6");
  ASSERT_NE(lib, nullptr) << LastLibraryError();
  using CosFunction = double (*)(double);
  // The cast must match the real signature of cos, as nothing checks it.
  auto cosine = reinterpret_cast<CosFunction>(GetProcAddress(lib, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(lib, "NoSuchExport"), nullptr);
  EXPECT_FALSE(LastLibraryError().IsEmpty());
  EXPECT_EQ(FreeLibrary(lib), TRUE);
}

TEST(Library, MissingLibraryGivesNullAndAReason) {
  EXPECT_EQ(LoadLibrary("/nonexistent/OleExcelControl.dll"), nullptr);
  // Pos counts from 1 and gives 0 for no match.
  EXPECT_NE(LastLibraryError().Pos("OleExcelControl"), 0);
  EXPECT_EQ(LoadLibrary(""), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "cos"), nullptr);
  EXPECT_EQ(FreeLibrary(nullptr), FALSE);
}

TEST(MessageBoxFlags, DefaultAnswerFollowsTheDefaultButton) {
  struct Case {
    UINT Flags;
    int Answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // no third button: the first one
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBoxDefaultAnswer(c.Flags), c.Answer) << c.Flags;
}

}  // namespace
