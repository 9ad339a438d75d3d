#pragma once

#include <QList>
#include <QRect>

// The left edge that centres a banner label of labelWidth in a client area of
// clientWidth: half the client less half the label, rounded half to even,
// and never less than 1.
int CentredBannerLeft(int clientWidth, int labelWidth);

// The pixel size of a banner's font: the full size when its text, textWidth
// pixels wide at that size, fits in clientWidth less a margin on each side;
// otherwise scaled down in proportion so that it fits, but never below
// smallest.
int BannerPixelSize(int clientWidth, int textWidth, int fullSize, int margin = 8, int smallest = 8);

// The places of count windows tiled over area, in order: next to each other,
// each the full height ("N&aast elkaar"), or one under the other, each the
// full width ("&Onder elkaar"). The area is shared out to the pixel; the first
// windows get one pixel less where it does not divide evenly.
QList<QRect> SideBySide(const QRect &area, int count);
QList<QRect> OneUnderOther(const QRect &area, int count);
