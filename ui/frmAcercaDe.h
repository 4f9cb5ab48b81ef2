// SPDX-License-Identifier: MIT
#pragma once
// The About window: the program's title and version, the maker's notice and portrait, a link that
// opens the maker's web page and a "cerrar" link that closes the window.
#include "platform/controls/TForm.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"

class TfrmAcerca : public TForm {
 public:
  TfrmAcerca();
  ~TfrmAcerca() override;

  TLabel lblVersion{*this};
  TLabel Label1{*this};
  TImage Image1{*this};
  TLabel Label2{*this};
  TLabel Label3{*this};
  TLabel Label4{*this};

  void Label3Click(void* Sender);
  void Label2Click(void* Sender);
};

extern TfrmAcerca* frmAcerca;
