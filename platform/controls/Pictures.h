// SPDX-License-Identifier: MIT
#pragma once
// The pictures compiled into the program, by their resource path (":/background.jpg").
#include <QImage>
#include <QString>

// The picture's pixels as the build stored them (under ":/pixels/", PicturePixels.h): no decoding,
// no image plugin. A picture without them is decoded from its file.
QImage PictureOf(const QString& resourcePath);
