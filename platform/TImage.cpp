/*
 * Backs the control with a QLabel created on the owner's client widget.
 */
#include "platform/TImage.h"

#include <QLabel>

TImage::TImage(TForm& owner) : TControl(new QLabel(ClientWidgetOf(owner))) {}
void TImage::LoadPicture(const std::string&) {}
void TImage::SetAutoSize(bool) {}
