// SPDX-License-Identifier: MIT
#pragma once
// A picture's pixels as QImage holds them, kept so that showing it needs no decoding and no image
// plugin: a header, the colour table, then the scan lines as they lie in memory, in this
// machine's byte order. The build writes them from the pictures in resources/ (picture_pixels).
#include <QByteArray>
#include <QImage>

QByteArray PixelsOf(const QImage& image);

// The picture that PixelsOf stored; a null image when the data is not such a picture. Data that
// is aligned as QImage needs is used in place, so it must outlive the image; else it is copied.
QImage ImageOfPixels(const char* data, qsizetype size);
