/*
 * Computes banner positions, banner font sizes and tiled window rectangles from pixel sizes,
 * sharing an area among windows by cumulative integer boundaries so that the parts always add up
 * to the whole.
 */
#include "WindowLayout.h"

#include <cmath>

namespace {

// The boundary before window index of count over length pixels.
int boundary(int length, int index, int count)
{
    // The product is taken in 64 bits so length * index cannot overflow, and truncation rounds
    // down; e.g. length 10, count 3 gives boundaries 0, 3, 6, 10, so widths 3, 3, 4.
    return static_cast<int>(static_cast<long long>(length) * index / count);
}

} // namespace

int CentredBannerLeft(int clientWidth, int labelWidth)
{
    // Rounding to even, as the original layout did.
    const int left = static_cast<int>(std::nearbyint(clientWidth / 2.0 - labelWidth / 2.0));
    return left > 1 ? left : 1;
}

int BannerPixelSize(int clientWidth, int textWidth, int fullSize, int margin, int smallest)
{
    const int room = clientWidth - 2 * margin;
    // A width of 0 or less is never divided by.
    if (textWidth <= room || textWidth <= 0)
        return fullSize;
    // e.g. client 300, margin 8, full size 20, text 400 wide: room 284, and 20 * 284 / 400
    // truncates to 14.
    const int scaled = static_cast<int>(static_cast<long long>(fullSize) * room / textWidth);
    return scaled > smallest ? scaled : smallest;
}

QList<QRect> SideBySide(const QRect &area, int count)
{
    QList<QRect> places;
    // A count of 0 or less gives an empty list.
    for (int i = 0; i < count; ++i) {
        const int left = area.left() + boundary(area.width(), i, count);
        const int right = area.left() + boundary(area.width(), i + 1, count);
        places.append(QRect(left, area.top(), right - left, area.height()));
    }
    return places;
}

QList<QRect> OneUnderOther(const QRect &area, int count)
{
    QList<QRect> places;
    for (int i = 0; i < count; ++i) {
        const int top = area.top() + boundary(area.height(), i, count);
        const int bottom = area.top() + boundary(area.height(), i + 1, count);
        places.append(QRect(area.left(), top, area.width(), bottom - top));
    }
    return places;
}
