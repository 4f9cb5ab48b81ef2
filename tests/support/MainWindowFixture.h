// SPDX-License-Identifier: MIT
#pragma once
// A main window in a scratch directory of its own, on 5 March 2024 at noon, with Spanish date
// settings and collation, and message boxes answered by the test (each one recorded).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/BookFixture.h"
#include "support/ScratchDir.h"
#include "ui/Tarvel.h"

struct ShownMessage {
  std::string text;
  std::string caption;
  unsigned style;
};

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The lines of a list, as 1252 bytes.
  static std::vector<std::string> LinesOf(const TListBox& list);
  static std::vector<std::string> Lines(const TListBox& list) { return LinesOf(list); }
  std::vector<std::string> MessageTexts() const;

  ScratchDir dir;
  std::unique_ptr<TfrmTarvel> window;
  std::vector<ShownMessage> messages;
};
