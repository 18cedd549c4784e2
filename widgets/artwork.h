#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The program's pictures, drawn rather than shipped: the bank's logo, the desk background and
// the two icon lists (cxImageList1: 32x32, cxImageList2: 16x16, indexes with fixed roles).
namespace artwork {

QPixmap bankLogo(int size);
QPixmap background(const QSize& size);
QIcon largeIcon(int index); // cxImageList1
QIcon icon(int index);      // cxImageList2

} // namespace artwork
