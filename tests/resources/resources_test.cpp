#include "resources/images.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

namespace {

struct Expected {
  int number;
  int width;
  int height;
};

// Every picture the program asks for, with the size its window layouts rely on.
constexpr Expected kPictures[] = {
    {500, 50, 16}, {501, 46, 46}, {502, 126, 120}, {503, 60, 60}, {504, 256, 256}, {505, 20, 20}, {506, 20, 20},
    {507, 20, 20}, {508, 20, 20}, {509, 16, 16},   {510, 16, 16}, {511, 16, 16},   {512, 16, 16}, {513, 16, 16},
    {514, 16, 16}, {515, 16, 16}, {516, 16, 16},   {517, 16, 16}, {518, 16, 16},   {519, 16, 16}, {520, 16, 16},
    {521, 32, 16}, {522, 16, 16}, {523, 16, 16},   {524, 16, 16},
};

QImage load(const char* path) {
  brenvo_init_resources();
  return path ? QImage(QString::fromLatin1(path)) : QImage();
}

// Counts the pixels that show something (neither transparent nor the colour key).
int visiblePixels(const QImage& image, int x0, int width) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < argb.height(); ++y)
    for (int x = x0; x < x0 + width; ++x) {
      const QRgb px = argb.pixel(x, y);
      if (qAlpha(px) > 0 && (px & 0xFFFFFF) != 0xFF00FF) ++count;
    }
  return count;
}

TEST(Resources, EveryPictureLoadsAtItsSizeAndShowsSomething) {
  for (const Expected& e : kPictures) {
    SCOPED_TRACE(e.number);
    const char* path = brenvo_image_path(e.number);
    ASSERT_NE(path, nullptr);
    const QImage image = load(path);
    ASSERT_FALSE(image.isNull()) << path;
    EXPECT_EQ(image.width(), e.width);
    EXPECT_EQ(image.height(), e.height);
    EXPECT_GT(visiblePixels(image, 0, image.width()), image.width() * image.height() / 10);
  }
}

TEST(Resources, ProgramIconComesInEachSize) {
  for (int size : {16, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const QImage image = load(brenvo_icon_path(size));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(size, size));
  }
  for (int size : {0, -16, 24, 64, 255}) EXPECT_EQ(brenvo_icon_path(size), nullptr) << size;
}

TEST(Resources, UnknownNumbersHaveNoPicture) {
  for (int number : {-1, 0, 100, 499, 525, 600, 504016}) EXPECT_EQ(brenvo_image_path(number), nullptr) << number;
}

// The plan tree shows 521 as a strip of two 16 x 16 images keyed on RGB(255, 0, 255): it must
// be fully opaque (no partial transparency the key cannot express) with the key in the corners.
TEST(Resources, PlanTreeStripIsColourKeyed) {
  const QImage image = load(brenvo_image_path(521)).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(32, 16));
  for (QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 15), QPoint(31, 15), QPoint(15, 0), QPoint(16, 15)})
    EXPECT_EQ(QColor::fromRgba(image.pixel(corner)), QColor(255, 0, 255)) << corner.x() << "," << corner.y();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << x << "," << y;
  EXPECT_GT(visiblePixels(image, 0, 16), 40);   // the plan
  EXPECT_GT(visiblePixels(image, 16, 16), 40);  // the staff member
}

// The status bar cuts 500 into 16 x 16 cells: failed, connected, neutral must each be drawn
// and tell apart.
TEST(Resources, StatusStripCellsAreDistinct) {
  const QImage image = load(brenvo_image_path(500)).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(50, 16));
  QImage cells[3];
  for (int i = 0; i < 3; ++i) {
    cells[i] = image.copy(16 * i, 0, 16, 16);
    EXPECT_GT(visiblePixels(cells[i], 0, 16), 100) << i;
  }
  EXPECT_NE(cells[0], cells[1]);
  EXPECT_NE(cells[1], cells[2]);
  EXPECT_NE(cells[0], cells[2]);
}

// Every embedded file is reachable through the two look-ups, so none is dead weight and none
// is misnamed.
TEST(Resources, EveryEmbeddedFileIsReachable) {
  brenvo_init_resources();
  QSet<QString> reachable;
  for (int n = 400; n < 700; ++n)
    if (const char* p = brenvo_image_path(n)) reachable.insert(QString::fromLatin1(p));
  for (int s = 1; s <= 512; ++s)
    if (const char* p = brenvo_icon_path(s)) reachable.insert(QString::fromLatin1(p));
  const QStringList files = QDir(":/images").entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& file : files) EXPECT_TRUE(reachable.contains(":/images/" + file)) << file.toStdString();
  EXPECT_EQ(reachable.size(), files.size());
}

}  // namespace
