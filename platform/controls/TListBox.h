// SPDX-License-Identifier: MIT
#pragma once
// A list box over a TStrings, shown through Qt's model/view with uniform rows: no border, panel
// colour, item height 13, one line selectable at a time.
#include <functional>
#include <memory>
#include <optional>

#include "platform/controls/TControl.h"
#include "platform/runtime/TStrings.h"

class TListBox : public TControl {
 public:
  // Sorted in the given order, or in the order of the additions.
  explicit TListBox(TForm& owner, std::optional<LineOrder> order = std::nullopt);
  ~TListBox() override;

  TStrings Items;

  // -1 when no line is selected. Setting it never raises OnClick.
  int ItemIndex() const;
  void SetItemIndex(int index);

  // A mouse click on a line (also one already selected) or a keyboard move of the selection.
  std::function<void()> OnClick;
  // The list took the keyboard focus.
  std::function<void()> OnEnter;

 private:
  struct Model;
  std::unique_ptr<Model> model_;
};
