// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <QVector>

namespace pictures {

// Writes a one-picture .ico file in 4 bits a pixel with its transparency mask, the form a
// 16-colour icon has always had. Pixels with alpha below half are transparent; the others must
// have a colour of the 16-colour palette. Qt's own writer would store 32 bits a pixel.
bool WriteIco16(const QImage& icon, const QVector<QRgb>& palette16, const QString& path);

}  // namespace pictures
