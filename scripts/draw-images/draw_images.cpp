// Draws every picture of the program and writes them as PNG files.
//
// Not part of the main build. Build and run it by hand from the repository root:
//
//   cmake -S scripts/draw-images -B build-draw-images -G Ninja
//   cmake --build build-draw-images
//   ./build-draw-images/draw-images resources/images
//
// then commit the changed PNGs. To look them over,
//   ./build-draw-images/draw-images --sheet resources/images /tmp/sheet.png
// writes every picture four times enlarged on light, brand-blue and green grounds. Every picture is drawn here with
// QPainter, in a flat style with one shared palette: no text, no fonts.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

// Palette shared by all pictures.
const QColor kBrand(0, 60, 119);
const QColor kBrandLight(0, 96, 176);
const QColor kBlue(33, 118, 199);
const QColor kBlueDark(20, 78, 140);
const QColor kSky(150, 208, 250);
const QColor kPale(229, 240, 251);
const QColor kGreen(46, 164, 79);
const QColor kGreenDark(26, 112, 50);
const QColor kRed(214, 69, 65);
const QColor kRedDark(150, 38, 34);
const QColor kOrange(242, 148, 34);
const QColor kOrangeDark(184, 100, 12);
const QColor kFolder(250, 199, 76);
const QColor kFolderDark(214, 150, 28);
const QColor kSlate(66, 86, 108);
const QColor kSlateLight(118, 158, 204);
const QColor kGrey(140, 150, 160);
const QColor kEdge(112, 124, 138);
const QColor kLine(160, 172, 186);

using Draw = std::function<void(QPainter&)>;

// Renders `draw` on a transparent w x h picture whose drawing space is unitW x unitH.
QImage render(int w, int h, qreal unitW, qreal unitH, const Draw& draw) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(w / unitW, h / unitH);
  draw(p);
  p.end();
  return img;
}

QImage icon16(const Draw& draw) { return render(16, 16, 16, 16, draw); }

QPen pen(const QColor& c, qreal width, Qt::PenCapStyle cap = Qt::RoundCap) {
  return QPen(c, width, Qt::SolidLine, cap, Qt::RoundJoin);
}

// ---- Shapes used by several pictures ----------------------------------------------------------

// A person: round head and rounded shoulders. `head` is the head's centre; at s = 1 the figure
// is 9 wide and about 11.6 high.
QPainterPath personPath(QPointF head, qreal s) {
  QPainterPath path;
  path.addEllipse(head, 2.6 * s, 2.6 * s);
  const qreal top = head.y() + 3.4 * s;
  const qreal bottom = head.y() + 9.0 * s;
  const qreal left = head.x() - 4.5 * s;
  QPainterPath body;
  body.moveTo(left, bottom);
  body.lineTo(left, top + 3.0 * s);
  body.arcTo(QRectF(left, top, 9.0 * s, 6.0 * s), 180, -180);
  body.lineTo(left + 9.0 * s, bottom);
  body.closeSubpath();
  return path.united(body);
}

// Draws a person; `gap` first clears a thin rim so the figure stands apart from what lies below.
void person(QPainter& p, QPointF head, qreal s, const QColor& fill, bool gap = false) {
  const QPainterPath path = personPath(head, s);
  if (gap) {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.strokePath(path, pen(Qt::black, 2.0));
    p.fillPath(path, Qt::black);
    p.restore();
  }
  p.fillPath(path, fill);
}

// A round badge with a white plus sign.
void plusBadge(QPainter& p, QPointF c, qreal r) {
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(c, r + 1.0, r + 1.0);
  p.restore();
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawEllipse(c, r, r);
  p.setPen(pen(Qt::white, 1.6, Qt::FlatCap));
  const qreal a = r * 0.58;
  p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
}

// A sheet of paper with a thin edge.
void sheet(QPainter& p, const QRectF& r, const QColor& fill = Qt::white) {
  p.setPen(pen(kEdge, 1.0));
  p.setBrush(fill);
  p.drawRoundedRect(r, 1.2, 1.2);
}

// A wall calendar: coloured head band with two rings, a grid of day marks below.
void calendar(QPainter& p, const QRectF& r, const QColor& head, bool days = true) {
  sheet(p, r);
  const qreal band = r.height() * 0.3;
  QPainterPath top;
  top.addRoundedRect(QRectF(r.left(), r.top(), r.width(), band + 1.2), 1.2, 1.2);
  QPainterPath cut;
  cut.addRect(QRectF(r.left(), r.top() + band, r.width(), 2.0));
  p.fillPath(top.subtracted(cut), head);
  p.setPen(pen(kSlate, 1.3));
  const qreal ringY = r.top() - 0.6;
  p.drawLine(QPointF(r.left() + r.width() * 0.3, ringY), QPointF(r.left() + r.width() * 0.3, ringY + 2.2));
  p.drawLine(QPointF(r.right() - r.width() * 0.3, ringY), QPointF(r.right() - r.width() * 0.3, ringY + 2.2));
  if (!days) return;
  p.setPen(Qt::NoPen);
  p.setBrush(kLine);
  const qreal gx = r.width() / 4.0;
  const qreal y0 = r.top() + band + (r.height() - band) * 0.3;
  const qreal gy = (r.height() - band) * 0.36;
  const qreal d = std::max<qreal>(1.4, r.width() * 0.12);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col)
      p.drawRect(QRectF(r.left() + gx * (col + 1) - d / 2, y0 + gy * row - d / 2 + 0.6, d, d));
}

// A pencil whose point is at `tip`, lying up and to the right at 45 degrees.
void pencil(QPainter& p, QPointF tip, qreal length, qreal width) {
  p.save();
  p.translate(tip);
  p.rotate(-45);
  const qreal h = width / 2;
  // Rim so the pencil stands apart from what lies below.
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setPen(pen(Qt::black, 1.6));
  p.setBrush(Qt::black);
  QPolygonF outline;
  outline << QPointF(0, 0) << QPointF(width * 1.2, -h) << QPointF(length, -h) << QPointF(length, h)
          << QPointF(width * 1.2, h);
  p.drawPolygon(outline);
  p.restore();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(243, 214, 166));
  p.drawPolygon(QPolygonF() << QPointF(0, 0) << QPointF(width * 1.2, -h) << QPointF(width * 1.2, h));
  p.setBrush(kSlate);
  p.drawPolygon(QPolygonF() << QPointF(0, 0) << QPointF(width * 0.45, -h * 0.38) << QPointF(width * 0.45, h * 0.38));
  p.setBrush(kOrange);
  p.drawRect(QRectF(width * 1.2, -h, length - width * 2.1, width));
  p.setBrush(kOrangeDark);
  p.drawRect(QRectF(width * 1.2, 0, length - width * 2.1, h));
  p.setBrush(kRed);
  p.drawRect(QRectF(length - width * 0.9, -h, width * 0.9, width));
  p.restore();
}

// A telephone handset filling roughly the square of side `size` around `c`: ear piece at the top
// left, mouth piece at the bottom right, the handle bowing to the bottom left.
QPainterPath handsetPath(QPointF c, qreal size) {
  // Built on a 100-unit square so that curve flattening stays fine, then scaled.
  const QRectF circle(25 - 55, -25 - 55, 110, 110);
  QPainterPath arc;
  arc.arcMoveTo(circle, 180);
  arc.arcTo(circle, 180, 90);
  QPainterPathStroker stroker;
  stroker.setWidth(22);
  stroker.setCapStyle(Qt::FlatCap);
  QPainterPath shape = stroker.createStroke(arc);
  QPainterPath ear;
  ear.addRoundedRect(QRectF(-42, -52, 36, 32), 10, 10);
  QPainterPath mouth;
  mouth.addRoundedRect(QRectF(20, 4, 32, 36), 10, 10);
  shape = shape.united(ear).united(mouth).simplified();
  QTransform t;
  t.translate(c.x(), c.y());
  t.scale(size / 100, size / 100);
  t.translate(-5, 6);
  return t.map(shape);
}

// Signal arcs beside the handset's ear and mouth pieces.
void signalArcs(QPainter& p, QPointF c, qreal size, const QColor& color, qreal width, int count) {
  p.setPen(pen(color, width));
  p.setBrush(Qt::NoBrush);
  const QPointF o(c.x() + 0.02 * size, c.y() - 0.02 * size);
  for (int i = 0; i < count; ++i) {
    const qreal r = (0.2 + 0.17 * i) * size;
    p.drawArc(QRectF(o.x() - r, o.y() - r, 2 * r, 2 * r), 8 * 16, 74 * 16);
  }
}

// A line ending in a solid arrow head.
void arrow(QPainter& p, QPointF from, QPointF to, qreal width, qreal headLen, const QColor& color) {
  const QPointF d = to - from;
  const qreal len = std::hypot(d.x(), d.y());
  const QPointF u = d / len;
  const QPointF n(-u.y(), u.x());
  const QPointF base = to - u * headLen;
  p.setPen(pen(color, width, Qt::FlatCap));
  p.drawLine(from, base + u * 0.3);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(QPolygonF() << to << base + n * headLen * 0.75 << base - n * headLen * 0.75);
}

void magnifier(QPainter& p) {
  p.setPen(pen(kSlate, 2.8));
  p.drawLine(QPointF(10.2, 10.2), QPointF(14.2, 14.2));
  p.setPen(pen(kBlueDark, 1.7));
  p.setBrush(QColor(kSky.red(), kSky.green(), kSky.blue(), 150));
  p.drawEllipse(QPointF(6.5, 6.5), 4.6, 4.6);
  p.setPen(pen(Qt::white, 1.1));
  p.drawArc(QRectF(3.6, 3.6, 5.8, 5.8), 100 * 16, 70 * 16);
}

void trash(QPainter& p) {
  p.setPen(pen(kRedDark, 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(6.0, 1.0, 4.0, 2.5), 0.8, 0.8);
  p.setBrush(kRed);
  p.drawRoundedRect(QRectF(2.0, 3.0, 12.0, 2.2), 0.8, 0.8);
  p.drawPolygon(QPolygonF() << QPointF(3.3, 6.2) << QPointF(12.7, 6.2) << QPointF(11.8, 14.8) << QPointF(4.2, 14.8));
  p.setPen(pen(QColor(255, 255, 255, 220), 1.1));
  for (qreal x : {6.0, 8.0, 10.0}) p.drawLine(QPointF(x, 8.2), QPointF(x, 12.8));
}

void refresh(QPainter& p, const QColor& color) {
  const QPointF c(8, 8);
  const qreal r = 5.2;
  p.setPen(pen(color, 2.3, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  const int start = 100;
  const int span = 280;
  p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start * 16, span * 16);
  // Arrow head at the arc's end, pointing along the turn.
  const qreal a = (start + span) * M_PI / 180.0;
  const QPointF end(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
  const QPointF radial(std::cos(a), -std::sin(a));
  const QPointF along(-std::sin(a), -std::cos(a));  // counter-clockwise on screen
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(QPolygonF() << end + along * 3.6 << end + radial * 3.3 - along * 0.6
                            << end - radial * 3.3 - along * 0.6);
}

// An open folder.
void openFolder(QPainter& p) {
  QPainterPath back;
  back.moveTo(1.0, 13.5);
  back.lineTo(1.0, 3.2);
  back.quadTo(1.0, 2.5, 1.7, 2.5);
  back.lineTo(5.2, 2.5);
  back.lineTo(6.6, 4.0);
  back.lineTo(12.3, 4.0);
  back.quadTo(13.0, 4.0, 13.0, 4.7);
  back.lineTo(13.0, 13.5);
  back.closeSubpath();
  p.setPen(pen(kFolderDark, 1.0));
  p.setBrush(kFolderDark);
  p.drawPath(back);
  sheet(p, QRectF(3.0, 5.0, 8.5, 7.0));
  QPainterPath front;
  front.moveTo(1.0, 13.5);
  front.lineTo(3.6, 7.5);
  front.lineTo(15.2, 7.5);
  front.lineTo(12.8, 13.5);
  front.closeSubpath();
  p.setPen(pen(kFolderDark, 1.0));
  p.setBrush(kFolder);
  p.drawPath(front);
}

// A storage drum of three stacked discs.
void storage(QPainter& p, const QRectF& r, const QColor& fill, const QColor& dark) {
  const qreal eh = r.height() * 0.28;
  const qreal step = (r.height() - eh) / 3.0;
  for (int i = 2; i >= 0; --i) {
    const qreal y = r.top() + step * i;
    QPainterPath disc;
    disc.moveTo(r.left(), y + eh / 2);
    disc.lineTo(r.left(), y + eh / 2 + step);
    disc.arcTo(QRectF(r.left(), y + step, r.width(), eh), 180, 180);
    disc.lineTo(r.right(), y + eh / 2);
    disc.closeSubpath();
    p.setPen(pen(Qt::white, 1.0));
    p.setBrush(i % 2 ? dark : fill);
    p.drawPath(disc);
  }
  p.setPen(pen(Qt::white, 1.0));
  p.setBrush(kSky);
  p.drawEllipse(QRectF(r.left(), r.top(), r.width(), eh));
}

// The program's mark: a handset with signal arcs. `tile` puts it on the brand-blue rounded
// square (program icon, about window); otherwise it is drawn light, ringed, on transparency.
void logo(QPainter& p, qreal size, bool tile) {
  const QPointF c(size / 2, size / 2);
  if (tile) {
    p.setPen(Qt::NoPen);
    const qreal m = size * 0.03;
    // A gentle top-to-bottom shading gives the tile a little depth.
    QLinearGradient shade(0, m, 0, size - m);
    shade.setColorAt(0, kBrandLight);
    shade.setColorAt(1, kBrand);
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), size * 0.2, size * 0.2);
    const qreal hs = size <= 16 ? size * 0.74 : size * 0.62;
    const QPointF hc(c.x() - size * 0.04, c.y() + size * 0.04);
    p.fillPath(handsetPath(hc, hs), Qt::white);
    if (size <= 16) {
      signalArcs(p, hc, hs, kSky, 1.3, 1);
    } else {
      signalArcs(p, hc, hs, kSky, std::max<qreal>(1.6, size * 0.05), 2);
    }
    return;
  }
  p.setPen(pen(QColor(255, 255, 255, 235), size * 0.055));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, size * 0.45, size * 0.45);
  const qreal hs = size * 0.56;
  const QPointF hc(c.x() - size * 0.03, c.y() + size * 0.03);
  p.fillPath(handsetPath(hc, hs), Qt::white);
  signalArcs(p, hc, hs, kSky, size * 0.055, 2);
}

// ---- The pictures ------------------------------------------------------------------------------

// Status-bar strip: failed connection, connected, neutral; 16 x 16 cells on a 50 x 16 picture.
QImage statusStrip() {
  return render(50, 16, 50, 16, [](QPainter& p) {
    const QColor fills[] = {kRed, kGreen, kGrey};
    for (int i = 0; i < 3; ++i) {
      const QPointF c(8 + 16 * i, 8);
      p.setPen(pen(i == 0 ? kRedDark : i == 1 ? kGreenDark : QColor(100, 108, 118), 1.0));
      p.setBrush(fills[i]);
      p.drawEllipse(c, 6.6, 6.6);
      p.setPen(pen(Qt::white, 1.9));
      if (i == 0) {
        p.drawLine(c + QPointF(-2.6, -2.6), c + QPointF(2.6, 2.6));
        p.drawLine(c + QPointF(-2.6, 2.6), c + QPointF(2.6, -2.6));
      } else if (i == 1) {
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF() << c + QPointF(-3.2, 0.2) << c + QPointF(-0.9, 2.6) << c + QPointF(3.2, -2.4));
      } else {
        p.drawLine(c + QPointF(-3.0, 0), c + QPointF(3.0, 0));
      }
    }
  });
}

// Decorative square-code motif for the companion app: dot modules from a fixed pseudo-random
// sequence around three corner marks. It carries no data and does not decode.
QImage appCodePicture() {
  return render(126, 120, 126, 120, [](QPainter& p) {
    p.fillRect(QRectF(0, 0, 126, 120), Qt::white);
    const int n = 25;
    const qreal m = 4.0;
    const QPointF o((126 - n * m) / 2, (120 - n * m) / 2);
    const QColor ink(18, 44, 74);
    auto inCorner = [n](int x, int y) { return (x < 8 && y < 8) || (x >= n - 8 && y < 8) || (x < 8 && y >= n - 8); };
    auto inCentre = [n](int x, int y) { return std::abs(x - n / 2) <= 3 && std::abs(y - n / 2) <= 3; };
    std::uint32_t state = 0x2545F491u;
    auto next = [&state]() {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return state;
    };
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const bool on = next() % 100 < 46;
        if (!on || inCorner(x, y) || inCentre(x, y)) continue;
        p.drawEllipse(QPointF(o.x() + (x + 0.5) * m, o.y() + (y + 0.5) * m), 1.75, 1.75);
      }
    }
    auto cornerMark = [&](int cx, int cy) {
      const QRectF outer(o.x() + cx * m, o.y() + cy * m, 7 * m, 7 * m);
      p.setPen(pen(ink, m));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(outer.adjusted(m / 2, m / 2, -m / 2, -m / 2), m * 1.3, m * 1.3);
      p.setPen(Qt::NoPen);
      p.setBrush(kBrandLight);
      p.drawRoundedRect(outer.adjusted(2 * m, 2 * m, -2 * m, -2 * m), m * 0.8, m * 0.8);
    };
    cornerMark(0, 0);
    cornerMark(n - 7, 0);
    cornerMark(0, n - 7);
    // The program's mark in the middle.
    const qreal s = 6 * m;
    p.save();
    p.translate(o.x() + (n * m - s) / 2, o.y() + (n * m - s) / 2);
    logo(p, s, true);
    p.restore();
  });
}

// Paints over the colour key: the tree draws RGB(255, 0, 255) as see-through, so the picture
// has no partial transparency. Edge pixels are blended on white (the tree's background).
QImage colourKeyed(const QImage& drawn) {
  QImage src = drawn.convertToFormat(QImage::Format_ARGB32);
  QImage out(src.size(), QImage::Format_RGB32);
  for (int y = 0; y < src.height(); ++y) {
    for (int x = 0; x < src.width(); ++x) {
      const QColor c = QColor::fromRgba(src.pixel(x, y));
      if (c.alpha() < 90) {
        out.setPixel(x, y, qRgb(255, 0, 255));
        continue;
      }
      const qreal a = c.alphaF();
      out.setPixel(x, y,
                   qRgb(int(c.red() * a + 255 * (1 - a) + 0.5), int(c.green() * a + 255 * (1 - a) + 0.5),
                        int(c.blue() * a + 255 * (1 - a) + 0.5)));
    }
  }
  return out;
}

QImage planAndStaffStrip() {
  const QImage plan = icon16([](QPainter& p) { calendar(p, QRectF(1.5, 2.5, 13, 12), kBlue); });
  const QImage staff = icon16([](QPainter& p) { person(p, QPointF(8, 4.2), 1.15, kSlate); });
  QImage both(32, 16, QImage::Format_ARGB32_Premultiplied);
  both.fill(Qt::transparent);
  QPainter p(&both);
  p.drawImage(0, 0, plan);
  p.drawImage(16, 0, staff);
  p.end();
  return colourKeyed(both);
}

bool save(const QImage& img, const QString& dir, const QString& name) {
  const QString path = dir + "/" + name;
  if (!img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32).save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// Every PNG of `dir`, enlarged four times, laid out in rows, once on each of three grounds.
bool contactSheet(const QString& dir, const QString& out) {
  const QStringList names = QDir(dir).entryList({"*.png"}, QDir::Files, QDir::Name);
  const int zoom = 4;
  const int gap = 12;
  const int maxWidth = 1400;
  const QColor grounds[] = {QColor(240, 240, 240), kBrand, QColor(0, 185, 0)};
  QList<QImage> images;
  for (const QString& name : names) {
    QImage img(dir + "/" + name);
    if (img.width() > 128) img = img.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    images.append(img);
  }
  // Place the images once; the three grounds repeat the same layout one below the other.
  QList<QRect> places;
  int x = gap, y = gap, rowHeight = 0;
  for (const QImage& img : images) {
    const QSize s = img.size() * zoom;
    if (x + s.width() + gap > maxWidth && x > gap) {
      x = gap;
      y += rowHeight + gap;
      rowHeight = 0;
    }
    places.append(QRect(QPoint(x, y), s));
    x += s.width() + gap;
    rowHeight = std::max(rowHeight, s.height());
  }
  const int blockHeight = y + rowHeight + gap;
  QImage sheetImg(maxWidth, blockHeight * 3, QImage::Format_RGB32);
  QPainter p(&sheetImg);
  for (int g = 0; g < 3; ++g) {
    p.fillRect(QRect(0, g * blockHeight, maxWidth, blockHeight), grounds[g]);
    for (int i = 0; i < images.size(); ++i) p.drawImage(places[i].translated(0, g * blockHeight), images[i]);
  }
  p.end();
  return sheetImg.save(out, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && QString::fromLocal8Bit(argv[1]) == "--sheet")
    return contactSheet(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n       %s --sheet <folder> <sheet.png>\n", argv[0], argv[0]);
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }

  struct Item {
    const char* name;
    QImage image;
  };
  const Item items[] = {
      {"500.png", statusStrip()},
      {"501.png", render(46, 46, 46, 46, [](QPainter& p) { logo(p, 46, false); })},
      {"502.png", appCodePicture()},
      {"503.png", render(60, 60, 60, 60, [](QPainter& p) { logo(p, 60, true); })},
      {"504-16.png", render(16, 16, 16, 16, [](QPainter& p) { logo(p, 16, true); })},
      {"504-32.png", render(32, 32, 32, 32, [](QPainter& p) { logo(p, 32, true); })},
      {"504-48.png", render(48, 48, 48, 48, [](QPainter& p) { logo(p, 48, true); })},
      {"504-256.png", render(256, 256, 256, 256, [](QPainter& p) { logo(p, 256, true); })},
      // Staff: a team of three.
      {"505.png", render(20, 20, 20, 20,
                         [](QPainter& p) {
                           person(p, QPointF(5.0, 5.6), 0.78, kSlateLight);
                           person(p, QPointF(15.0, 5.6), 0.78, kSlateLight);
                           person(p, QPointF(10.0, 7.2), 1.1, kSlate, true);
                         })},
      // Task plans: a calendar with a tick.
      {"506.png", render(20, 20, 20, 20,
                         [](QPainter& p) {
                           calendar(p, QRectF(1.5, 2.5, 17, 16), kBlue, false);
                           p.setPen(pen(kGreen, 2.2));
                           p.setBrush(Qt::NoBrush);
                           p.drawPolyline(QPolygonF()
                                          << QPointF(5.5, 12.4) << QPointF(8.6, 15.2) << QPointF(14.5, 9.0));
                         })},
      // Number library: a storage drum with a handset badge.
      {"507.png", render(20, 20, 20, 20,
                         [](QPainter& p) {
                           storage(p, QRectF(1.5, 1.0, 13.5, 17.5), kBlue, kBlueDark);
                           p.setPen(pen(Qt::white, 1.0));
                           p.setBrush(kGreen);
                           p.drawEllipse(QPointF(14.5, 14.5), 5.0, 5.0);
                           p.fillPath(handsetPath(QPointF(14.3, 14.7), 6.0), Qt::white);
                         })},
      // Statistics: a bar chart.
      {"508.png", render(20, 20, 20, 20,
                         [](QPainter& p) {
                           p.setPen(Qt::NoPen);
                           p.setBrush(kBlue);
                           p.drawRoundedRect(QRectF(3.5, 9.0, 3.5, 8.5), 0.6, 0.6);
                           p.setBrush(kGreen);
                           p.drawRoundedRect(QRectF(8.5, 4.0, 3.5, 13.5), 0.6, 0.6);
                           p.setBrush(kOrange);
                           p.drawRoundedRect(QRectF(13.5, 11.0, 3.5, 6.5), 0.6, 0.6);
                           p.setPen(pen(kSlate, 1.4, Qt::FlatCap));
                           p.drawPolyline(QPolygonF()
                                          << QPointF(1.2, 1.5) << QPointF(1.2, 18.6) << QPointF(19.0, 18.6));
                         })},
      // New group or plan: a list with a plus.
      {"509.png", icon16([](QPainter& p) {
         sheet(p, QRectF(1.5, 1.5, 10.5, 13));
         p.setPen(pen(kBlue, 1.3, Qt::FlatCap));
         for (qreal y : {4.5, 7.0, 9.5}) p.drawLine(QPointF(3.8, y), QPointF(9.7, y));
         plusBadge(p, QPointF(11.6, 11.6), 4.0);
       })},
      {"510.png", icon16(trash)},
      // New staff member: a person with a plus.
      {"511.png", icon16([](QPainter& p) {
         person(p, QPointF(6.2, 3.8), 1.05, kSlate);
         plusBadge(p, QPointF(11.8, 11.8), 3.8);
       })},
      {"512.png", icon16(magnifier)},
      // Moving between groups: a person with two swap arrows.
      {"513.png", icon16([](QPainter& p) {
         person(p, QPointF(5.0, 7.0), 0.98, kSlate);
         arrow(p, QPointF(8.6, 2.6), QPointF(15.6, 2.6), 1.5, 3.2, kBlue);
         arrow(p, QPointF(15.4, 7.0), QPointF(8.4, 7.0), 1.5, 3.2, kBlue);
       })},
      // Editing a profile: a card with a person and a pencil.
      {"514.png", icon16([](QPainter& p) {
         p.setPen(pen(kBlueDark, 1.0));
         p.setBrush(kPale);
         p.drawRoundedRect(QRectF(0.5, 2.5, 13.5, 10), 1.2, 1.2);
         person(p, QPointF(4.2, 5.6), 0.56, kSlate);
         p.setPen(pen(kBlue, 1.2, Qt::FlatCap));
         p.drawLine(QPointF(7.5, 5.5), QPointF(12.0, 5.5));
         p.drawLine(QPointF(7.5, 8.0), QPointF(10.5, 8.0));
         pencil(p, QPointF(8.2, 15.3), 10.0, 2.8);
       })},
      // Staff group: two people.
      {"515.png", icon16([](QPainter& p) {
         person(p, QPointF(10.8, 4.0), 0.85, kSlateLight);
         person(p, QPointF(5.8, 5.6), 1.0, kSlate, true);
       })},
      {"516.png", icon16([](QPainter& p) { refresh(p, kGreen); })},
      // Editing a plan: a calendar and a pencil.
      {"517.png", icon16([](QPainter& p) {
         calendar(p, QRectF(0.5, 2.0, 12.5, 12), kBlue);
         pencil(p, QPointF(8.4, 15.3), 10.0, 2.8);
       })},
      {"518.png", icon16(magnifier)},
      // Staff in a plan: a calendar with a person in front.
      {"519.png", icon16([](QPainter& p) {
         calendar(p, QRectF(5.5, 1.5, 10, 9.5), kBlue);
         person(p, QPointF(4.8, 7.4), 0.86, kSlate, true);
       })},
      // Handing out numbers: a handset with an outgoing arrow.
      {"520.png", icon16([](QPainter& p) {
         p.fillPath(handsetPath(QPointF(6.4, 9.6), 12.4), kGreen);
         arrow(p, QPointF(9.0, 7.0), QPointF(15.4, 0.6), 1.6, 3.8, kBlue);
       })},
      {"521.png", planAndStaffStrip()},
      // Number category: an orange clipboard with a tick.
      {"522.png", icon16([](QPainter& p) {
         p.setPen(pen(kOrangeDark, 1.0));
         p.setBrush(kOrange);
         p.drawRoundedRect(QRectF(2.0, 2.0, 12.0, 13.5), 1.6, 1.6);
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::white);
         p.drawRect(QRectF(3.8, 4.3, 8.4, 9.6));
         p.setPen(pen(kSlate, 1.0));
         p.setBrush(kGrey);
         p.drawRoundedRect(QRectF(5.2, 0.8, 5.6, 3.0), 1.0, 1.0);
         p.setPen(pen(kGreen, 1.8));
         p.setBrush(Qt::NoBrush);
         p.drawPolyline(QPolygonF() << QPointF(5.4, 9.2) << QPointF(7.3, 11.3) << QPointF(10.8, 7.0));
       })},
      {"523.png", icon16(openFolder)},
      // Storing now: an arrow into a tray, white to sit on a green button.
      {"524.png", icon16([](QPainter& p) {
         QPainterPath tray;
         tray.moveTo(1.8, 8.8);
         tray.lineTo(1.8, 14.2);
         tray.lineTo(14.2, 14.2);
         tray.lineTo(14.2, 8.8);
         QPainterPath down;
         down.moveTo(8.0, 1.5);
         down.lineTo(8.0, 7.5);
         p.setBrush(Qt::NoBrush);
         p.setPen(pen(kGreenDark, 3.4));
         p.drawPath(tray);
         p.drawPath(down);
         const QPolygonF head = QPolygonF() << QPointF(4.0, 7.0) << QPointF(12.0, 7.0) << QPointF(8.0, 11.6);
         p.setBrush(kGreenDark);
         p.setPen(pen(kGreenDark, 1.4));
         p.drawPolygon(head);
         p.setPen(pen(Qt::white, 1.8));
         p.drawPath(tray);
         p.drawPath(down);
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::white);
         p.drawPolygon(head);
       })},
  };

  bool ok = true;
  for (const Item& item : items) ok = save(item.image, dir, item.name) && ok;
  return ok ? 0 : 1;
}
