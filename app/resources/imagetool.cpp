// Draws the images of qrc:///qml/images/ into a folder: tessaro_imagetool <folder> <name>...
// Each name is one image of the table below; an unknown name fails the build.

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <cstdio>
#include <functional>
#include <map>
#include <utility>

namespace {

// A transparent image of that size, painted antialiased by `paint`.
QImage drawn(int width, int height, const std::function<void(QPainter &)> &paint)
{
    // A new QImage holds uninitialised pixels, so the fill must come before any painting. Whatever
    // a drawing leaves untouched stays transparent.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The callback runs before this function returns, so the callers' lambdas can capture their
    // parameters by reference. It receives a painter with Qt's defaults, a thin black pen and no
    // brush, and sets what it needs itself.
    paint(painter);
    return image;
}

// The start-up splash: the name on a dark card with a few motif circles.
QImage splash()
{
    return drawn(640, 360, [&](QPainter &painter) {
        QPainterPath card;
        // The half-pixel inset keeps the card's edge inside the image. The corners outside the
        // rounding stay transparent.
        card.addRoundedRect(QRectF(0.5, 0.5, 639, 359), 18, 18);
        QLinearGradient background(0, 0, 0, 360);
        background.setColorAt(0, QColor(0x2b, 0x2f, 0x3a));
        background.setColorAt(1, QColor(0x1b, 0x1e, 0x25));
        painter.fillPath(card, background);

        // The circles are painted in the order of the table, a later one over an earlier one. The
        // alpha of 200 out of 255 lets the card and the overlaps show through.
        const struct
        {
            QPointF centre;
            qreal radius;
            QColor colour;
        } circles[] = {
            {{470, 120}, 62, QColor(0x4f, 0xa3, 0xe0, 200)},
            {{545, 205}, 44, QColor(0xf2, 0x9e, 0x4c, 200)},
            {{445, 235}, 36, QColor(0x7b, 0xc6, 0x7e, 200)},
            {{560, 95}, 22, QColor(0xe0, 0x5a, 0x6d, 200)},
        };
        painter.setPen(Qt::NoPen);
        for (const auto &circle : circles) {
            painter.setBrush(circle.colour);
            painter.drawEllipse(circle.centre, circle.radius, circle.radius);
        }

        painter.setPen(Qt::white);
        // The sizes are set in pixels, not points, so the text keeps its proportion to the card
        // whatever the screen's resolution.
        QFont title(QStringLiteral("Lato"));
        title.setPixelSize(64);
        title.setBold(true);
        painter.setFont(title);
        // The text box ends at x = 48 + 360 = 408, which is also the left edge of the largest
        // circle (470 - 62). A longer name or a larger font would not fit beside the circles.
        painter.drawText(QRectF(48, 120, 360, 80), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Tessaro"));

        QFont version(QStringLiteral("Lato"));
        version.setPixelSize(20);
        painter.setFont(version);
        painter.setPen(QColor(0xb8, 0xbe, 0xcc));
        // This box starts at y = 200, where the title's box ends (120 + 80). The version is
        // literal text, so a new version has to be entered here by hand.
        painter.drawText(QRectF(52, 200, 360, 30), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Version 2.5.3"));
    });
}

// The groove of a switch, 100 by 48 (drawn at twice the 50 by 24 dp it is shown at).
QImage switchBackground(bool on)
{
    return drawn(100, 48, [&](QPainter &painter) {
        // A pen is centred on the outline it draws. With a width of 2 it reaches one pixel beyond
        // the shape, so the rectangle below is inset by 1 and the stroke fills the image exactly
        // to its edges.
        painter.setPen(QPen(QColor(0x88, 0x88, 0x88), 2));
        painter.setBrush(on ? QColor(0xfc, 0x8f, 0x00) : QColor(0x51, 0x51, 0x5e));
        // The radius of 23 is half the height of 46, which makes both ends full half circles.
        painter.drawRoundedRect(QRectF(1, 1, 98, 46), 23, 23);
    });
}

QImage switchHandle()
{
    return drawn(48, 48, [&](QPainter &painter) {
        painter.setPen(QPen(QColor(0x88, 0x88, 0x88), 2));
        painter.setBrush(QColor(0xf5, 0xf5, 0xf5));
        // As tall an image as the groove. The circle spans 3 to 45 and its pen adds one pixel, so
        // a margin of 2 pixels remains on every side.
        painter.drawEllipse(QRectF(3, 3, 42, 42));
    });
}

// A tick box, 36 by 36 (18 dp at twice the density).
QImage tickbox(bool ticked)
{
    return drawn(36, 36, [&](QPainter &painter) {
        painter.setPen(QPen(QColor(0xfc, 0x8f, 0x00), 3));
        painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
        // With the pen's 1.5 pixels on either side of the outline, the frame covers 1 to 4 at the
        // left and 32 to 35 at the right. The space inside runs from 4 to 32.
        painter.drawRoundedRect(QRectF(2.5, 2.5, 31, 31), 5, 5);
        if (ticked) {
            painter.setPen(
                QPen(QColor(0x13, 0x00, 0x57), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // Half the pen's width of 5 is added around these points, so the tick covers about 6.5
            // to 29.5 across and 7.5 to 27.5 down, which stays inside the frame. Round caps and
            // joins keep its ends and its bend soft.
            painter.drawPolyline(QPolygonF({QPointF(9, 18), QPointF(15, 25), QPointF(27, 10)}));
        }
    });
}

// The arrow of a drop-down, pointing down.
QImage dropDownArrow()
{
    return drawn(40, 40, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xfc, 0x8f, 0x00));
        // The base runs from x = 10 to 30 and the tip lies at 20, so the triangle is centred in
        // the width of 40.
        painter.drawPolygon(QPolygonF({QPointF(10, 15), QPointF(30, 15), QPointF(20, 27)}));
    });
}

// The arrow beside the selected circle of the hierarchy view, pointing left at it.
QImage motifArrowLeft()
{
    return drawn(56, 56, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xfc, 0x8f, 0x00));
        // The points go round from the tip at the left. The shape is symmetrical about y = 28, the
        // middle of the image: the head reaches 20 pixels above and below it, the shaft 8. Move
        // points in pairs to keep it straight.
        painter.drawPolygon(
            QPolygonF({QPointF(6, 28), QPointF(30, 8), QPointF(30, 20), QPointF(50, 20),
                       QPointF(50, 36), QPointF(30, 36), QPointF(30, 48)}));
    });
}

// A tool-bar icon: its symbol in the orange of the interface, in white while pressed.
QImage toolIcon(const QString &symbol, bool pressed)
{
    return drawn(62, 62, [&](QPainter &painter) {
        // The one colour serves the frame and the symbol, because text is drawn with the current
        // pen. The pressed form therefore differs in colour alone and nothing shifts when the two
        // images are swapped.
        const QColor colour = pressed ? QColor(Qt::white) : QColor(0xfc, 0x8f, 0x00);
        painter.setPen(QPen(colour, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(4, 4, 54, 54), 12, 12);
        // No family is named, so the application's default font is used, with Qt falling back to
        // other fonts for symbols it lacks. The look of a symbol can thus depend on the fonts of
        // the machine that runs the tool.
        QFont font;
        font.setPixelSize(30);
        font.setBold(true);
        painter.setFont(font);
        // The text box is the frame's own rectangle, which centres the symbol in the frame.
        painter.drawText(QRectF(4, 4, 54, 54), Qt::AlignCenter, symbol);
    });
}

// A small round icon of the panels' bars: its symbol on a disc, light or dark.
QImage badgeIcon(const QString &symbol, const QColor &disc, const QColor &ink)
{
    return drawn(44, 44, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        // The disc and the text share one rectangle, so the symbol stays centred if the disc is
        // moved or resized along with it.
        painter.drawEllipse(QRectF(2, 2, 40, 40));
        QFont font;
        font.setPixelSize(22);
        font.setBold(true);
        painter.setFont(font);
        // The pen was switched off to give the disc no outline. It must be set again here, or the
        // text would not be drawn.
        painter.setPen(ink);
        painter.drawText(QRectF(2, 2, 40, 40), Qt::AlignCenter, symbol);
    });
}

// The split handle: a rounded grip with three lines.
QImage resizeHandle(bool light)
{
    return drawn(30, 80, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(light ? QColor(0xb0, 0xb0, 0xc8) : QColor(0x40, 0x42, 0x80));
        // The grip covers x = 4 to 26, so its middle is 15. The lines at 11, 15 and 19 lie evenly
        // about it, and their span of 24 to 56 is centred on the height of 80.
        painter.drawRoundedRect(QRectF(4, 0, 22, 80), 8, 8);
        painter.setPen(QPen(light ? QColor(0x13, 0x00, 0x57) : QColor(0xfa, 0xcf, 0x6e), 2));
        for (int x : {11, 15, 19})
            painter.drawLine(QPointF(x, 24), QPointF(x, 56));
    });
}

// The program's logo: three overlapping motif circles.
QImage logo()
{
    return drawn(192, 192, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        const QColor colours[] = {QColor(0xda, 0x6d, 0x06, 220), QColor(0x11, 0x4e, 0xa6, 220),
                                  QColor(0x67, 0xd1, 0x00, 220)};
        // The upper two centres are 52 apart, the same as the radius, so each of these circles
        // passes through the other's centre. Together the three cover 18 to 174 across and 18 to
        // 170 down. The slight transparency of the colours keeps the overlaps visible.
        const QPointF centres[] = {QPointF(70, 70), QPointF(122, 70), QPointF(96, 118)};
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(colours[i]);
            painter.drawEllipse(centres[i], 52, 52);
        }
    });
}

// The report page's logo: the three motif circles beside the program's name.
QImage reportLogo()
{
    return drawn(300, 90, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        const QColor colours[] = {QColor(0xda, 0x6d, 0x06, 220), QColor(0x11, 0x4e, 0xa6, 220),
                                  QColor(0x67, 0xd1, 0x00, 220)};
        // The same arrangement as in logo(), made smaller: with a radius of 24 the group fills 8
        // to 80 in both directions. The name starts at x = 92, which leaves a gap of 12 pixels.
        const QPointF centres[] = {QPointF(32, 32), QPointF(56, 32), QPointF(44, 56)};
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(colours[i]);
            painter.drawEllipse(centres[i], 24, 24);
        }
        QFont font(QStringLiteral("Lato"));
        font.setPixelSize(46);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(44, 62, 80));
        painter.drawText(QRectF(92, 0, 208, 90), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("Tessaro"));
    });
}

// A slide of the introduction: the main picture is a sketch of the main screen; every other
// slide marks one place of it with an orange ring over a transparent background.
QImage slide(const QRectF &mark)
{
    return drawn(1280, 800, [&](QPainter &painter) {
        // A rectangle without width and height, as QRectF() gives, selects the main picture. Any
        // real mark goes on to the ring below.
        if (mark.isNull()) {
            // The background is filled first and the bars over it. The bars end at x = 860 and the
            // side panel starts at 866, so a strip of the background 6 pixels wide parts them.
            painter.fillRect(QRectF(0, 0, 1280, 800), QColor(0x0f, 0x11, 0x40));
            painter.fillRect(QRectF(0, 0, 860, 70), Qt::black);
            painter.fillRect(QRectF(0, 766, 860, 34), Qt::black);
            painter.fillRect(QRectF(866, 0, 414, 800), Qt::black);
            painter.setPen(Qt::NoPen);
            const QColor colours[] = {QColor(0xda, 0x6d, 0x06), QColor(0x11, 0x4e, 0xa6),
                                      QColor(0x67, 0xd1, 0x00), QColor(0xda, 0x00, 0x97)};
            for (int i = 0; i < 4; ++i) {
                painter.setBrush(colours[i]);
                // The circles stand at x = 180, 340, 500 and 660. The remainder of i / 2 moves
                // every second one down, so their heights are 300, 420, 300 and 420.
                painter.drawEllipse(QPointF(180 + 160 * i, 300 + 120 * (i % 2)), 70, 70);
            }
            // A pen is needed again after the circles, which were drawn without one. The twenty
            // lines of mock text run from y = 120 to 690.
            painter.setPen(QColor(0xfe, 0xff, 0xf5));
            for (int line = 0; line < 20; ++line)
                painter.drawLine(QPointF(900, 120 + 30 * line), QPointF(1240, 120 + 30 * line));
            return;
        }
        // The ring uses the pixel coordinates of the main picture, so the two images match when
        // one is laid over the other. The mark of "motif" spans 100 to 280 across and 220 to 400
        // down, which encloses the first circle at 110 to 250 and 230 to 370.
        painter.setPen(QPen(QColor(0xfc, 0x8f, 0x00), 8));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(mark);
    });
}

// The sign-in dialog's cloud: three overlapping circles on a flat base.
QImage cloudStorage()
{
    return drawn(96, 96, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        // One opaque colour for all the parts, so the overlaps leave no seams and the shapes read
        // as a single cloud.
        painter.setBrush(QColor(0x4f, 0xa3, 0xe0));
        painter.drawEllipse(QPointF(34, 56), 18, 18);
        painter.drawEllipse(QPointF(54, 44), 24, 24);
        painter.drawEllipse(QPointF(72, 58), 16, 16);
        // The base spans x = 16 to 88, from the left edge of the first circle (34 - 18) to the
        // right edge of the last (72 + 16). Its lower edge at 74 is also where both of these
        // circles end.
        painter.drawRoundedRect(QRectF(16, 56, 72, 18), 9, 9);
    });
}

// The sign-in dialog's computer: a screen on a stand.
QImage localStorage()
{
    return drawn(96, 96, [&](QPainter &painter) {
        painter.setPen(QPen(QColor(0x2b, 0x2f, 0x3a), 4));
        painter.setBrush(QColor(0x7b, 0xc6, 0x7e));
        painter.drawRoundedRect(QRectF(14, 18, 68, 46), 4, 4);
        painter.drawLine(QPointF(48, 64), QPointF(48, 76));
        // The foot's pen is 4 wide and covers y = 76 to 80, so it meets the stand, which ends at
        // 76. Screen, stand and foot share the middle x = 48.
        painter.drawLine(QPointF(30, 78), QPointF(66, 78));
    });
}

// A project file of the recent list: a page with a folded corner.
QImage fileIcon()
{
    return drawn(32, 32, [&](QPainter &painter) {
        painter.setPen(QPen(QColor(0x13, 0x00, 0x57), 1.5));
        painter.setBrush(Qt::white);
        // The page's outline leaves out its upper right corner, going from (20, 3) straight to
        // (26, 9). The polyline after it draws the two inner edges of the fold and encloses no
        // filled area.
        painter.drawPolygon(QPolygonF(
            {QPointF(7, 3), QPointF(20, 3), QPointF(26, 9), QPointF(26, 29), QPointF(7, 29)}));
        painter.drawPolyline(QPolygonF({QPointF(20, 3), QPointF(20, 9), QPointF(26, 9)}));
    });
}

} // namespace

// A sheet of text with a folded corner: the icon of a source without an icon of its own.
QImage genericSource()
{
    return drawn(64, 64, [](QPainter &painter) {
        QPainterPath sheet;
        sheet.moveTo(14, 6);
        sheet.lineTo(40, 6);
        sheet.lineTo(52, 18);
        sheet.lineTo(52, 58);
        sheet.lineTo(14, 58);
        // Closing the path draws the left edge, back from (14, 58) to the start. Without it the
        // outline would stay open there.
        sheet.closeSubpath();
        painter.setPen(QPen(QColor(0x55, 0x5a, 0x66), 2));
        painter.setBrush(QColor(0xf4, 0xf4, 0xf8));
        painter.drawPath(sheet);
        // The two lines of the fold start and end on the corner that the outline cuts off, at (40,
        // 6) and (52, 18). Change these points together.
        painter.drawLine(QPointF(40, 6), QPointF(40, 18));
        painter.drawLine(QPointF(40, 18), QPointF(52, 18));
        painter.setPen(QPen(QColor(0x8a, 0x90, 0x9c), 3));
        // Gives three lines of text, at y = 28, 36 and 44; the next would be 52, past the limit.
        for (int y = 28; y <= 48; y += 8)
            painter.drawLine(QPointF(21, y), QPointF(45, y));
    });
}

// A waste bin.
QImage deleteIcon()
{
    return drawn(44, 44, [](QPainter &painter) {
        painter.setPen(QPen(QColor(0xd0, 0x45, 0x45), 3, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // The lid, its grip and the bin below are all centred on x = 22, and the two ribs lie 3
        // pixels to either side of it.
        painter.drawLine(QPointF(9, 11), QPointF(35, 11));
        painter.drawLine(QPointF(18, 6), QPointF(26, 6));
        painter.drawRoundedRect(QRectF(12, 14, 20, 24), 3, 3);
        painter.drawLine(QPointF(19, 19), QPointF(19, 33));
        painter.drawLine(QPointF(25, 19), QPointF(25, 33));
    });
}

// A plus in a circle; the pressed form is darker.
QImage addIcon(bool pressed, int size)
{
    return drawn(size, size, [&](QPainter &painter) {
        // All measures are fractions of the side, so one drawing serves both sizes in use. For 32
        // the disc spans 1.92 to 30.08 and the arms are 3.84 wide; for 44 it spans 2.64 to 41.36
        // with arms of 5.28.
        const qreal s = size;
        painter.setPen(Qt::NoPen);
        painter.setBrush(pressed ? QColor(0x2e, 0x7d, 0x32) : QColor(0x4c, 0xaf, 0x50));
        painter.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
        painter.setPen(QPen(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(s * 0.5, s * 0.28), QPointF(s * 0.5, s * 0.72));
        painter.drawLine(QPointF(s * 0.28, s * 0.5), QPointF(s * 0.72, s * 0.5));
    });
}

// A minus in a red circle: remove a row of a list.
QImage listItemDelete()
{
    return drawn(32, 32, [](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd0, 0x45, 0x45));
        painter.drawEllipse(QRectF(2, 2, 28, 28));
        painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        // The round caps add half the pen's width at both ends, so the bar is seen from x = 7 to
        // 25, centred on 16.
        painter.drawLine(QPointF(9, 16), QPointF(23, 16));
    });
}

// A pencil on a round button: edit a list item; while editing the disc is highlighted.
QImage listItemEdit(bool editing)
{
    return drawn(32, 32, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(editing ? QColor(0xfa, 0xcf, 0x6e) : QColor(0x45, 0x7b, 0xd0));
        painter.drawEllipse(QRectF(2, 2, 28, 28));
        // The ink follows the disc: black on the light disc while editing, white on the blue one
        // otherwise. The thick stroke is the pencil's body, and the thin one below continues it at
        // the lower left as the point.
        painter.setPen(QPen(editing ? Qt::black : Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(10, 22), QPointF(21, 11));
        painter.setPen(QPen(editing ? Qt::black : Qt::white, 1.5));
        painter.drawLine(QPointF(8, 24), QPointF(10, 22));
    });
}

// A triangle on a round button: move a question one place down or up.
QImage questionOrder(bool down)
{
    return drawn(32, 32, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x5a, 0x9e, 0x6f));
        painter.drawEllipse(QRectF(2, 2, 28, 28));
        painter.setBrush(Qt::white);
        QPolygonF arrow;
        // The two triangles mirror each other about the middle at y = 16: the base at 12 becomes
        // 20 and the tip at 22 becomes 10. The buttons so look alike apart from their direction.
        if (down)
            arrow << QPointF(9, 12) << QPointF(23, 12) << QPointF(16, 22);
        else
            arrow << QPointF(9, 20) << QPointF(23, 20) << QPointF(16, 10);
        painter.drawPolygon(arrow);
    });
}

// The frame of a text field, stretched by a border image with borders of 4 pixels.
QImage textField()
{
    return drawn(16, 16, [](QPainter &painter) {
        painter.setPen(QPen(QColor(0x9a, 0x9c, 0xb0), 1));
        painter.setBrush(QColor(0xf4, 0xf4, 0xf8));
        // The half-pixel offset puts the pen of width 1 exactly on the outer row of pixels, which
        // keeps the line sharp. The rounding ends at 3.5, inside the border of 4, so the part that
        // is stretched has no curve in it. A larger radius would distort the corners.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    });
}

// Three lines with bullets: the list of all sources; the pressed form is highlighted.
QImage sourceList(bool pressed)
{
    return drawn(44, 44, [&](QPainter &painter) {
        const QColor colour = pressed ? QColor(0xfa, 0xcf, 0x6e) : QColor(0xb8, 0xbc, 0xc8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // Bullets and lines need different pens and so have a loop each. Both run over y = 12, 22
        // and 32 and must keep the same steps, or a bullet would no longer stand beside its line.
        for (int y = 12; y <= 32; y += 10)
            painter.drawEllipse(QPointF(10, y), 3, 3);
        painter.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
        for (int y = 12; y <= 32; y += 10)
            painter.drawLine(QPointF(18, y), QPointF(36, y));
    });
}

// A paper plane pointing right: send a chat message.
QImage sendIcon()
{
    return drawn(44, 44, [](QPainter &painter) {
        QPolygonF plane;
        // The last point lies inside the left edge, at x = 11 instead of 6, and forms the notch in
        // the tail. The fold line starts from this same point.
        plane << QPointF(6, 8) << QPointF(39, 22) << QPointF(6, 36) << QPointF(11, 22);
        painter.setPen(
            QPen(QColor(0xfa, 0xcf, 0x6e), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(QColor(0xfa, 0xcf, 0x6e, 90));
        painter.drawPolygon(plane);
        painter.drawLine(QPointF(11, 22), QPointF(28, 22));
    });
}

// A person's head and shoulders on a tinted disc: the icon of a source about a man or a woman.
QImage personSource(bool female)
{
    return drawn(64, 64, [&](QPainter &painter) {
        const QColor disc = female ? QColor(0xf3, 0xc6, 0xd9) : QColor(0xc4, 0xda, 0xf2);
        const QColor ink = female ? QColor(0xa8, 0x2e, 0x6a) : QColor(0x1f, 0x5a, 0x9e);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(QRectF(4, 4, 56, 56));
        painter.setBrush(ink);
        painter.drawEllipse(QRectF(22, 12, 20, 20));
        QPainterPath body;
        // The body is a triangle whose apex touches the lower edge of the head at (32, 32), or
        // else a rounded block that begins 3 pixels below it. The triangle's lower corners are
        // about 27 pixels from the disc's centre, just inside its radius of 28.
        if (female) {
            body.moveTo(32, 32);
            body.lineTo(48, 54);
            body.lineTo(16, 54);
        } else {
            body.addRoundedRect(QRectF(17, 35, 30, 19), 9, 9);
        }
        body.closeSubpath();
        painter.drawPath(body);
    });
}

// A key; a multiple-choice key carries a second, smaller key behind it. The light forms are
// drawn dark for the light theme.
QImage metadataKey(bool multiple, bool light)
{
    return drawn(48, 48, [&](QPainter &painter) {
        const QColor ink = light ? QColor(0x13, 0x3b, 0x5e) : QColor(0xfa, 0xcf, 0x6e);
        // Draws one key with (x, y) as its origin; every length and the pen's width grow with the
        // scale. The stem begins about 7.07 units from the ring's centre, practically on the ring
        // of radius 7, and the two bits stand at right angles to the stem.
        const auto key = [&](qreal x, qreal y, qreal scale, const QColor &colour) {
            painter.setPen(QPen(colour, 4 * scale, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QPointF(x + 10 * scale, y + 10 * scale), 7 * scale, 7 * scale);
            painter.drawLine(QPointF(x + 15 * scale, y + 15 * scale),
                             QPointF(x + 32 * scale, y + 32 * scale));
            painter.drawLine(QPointF(x + 26 * scale, y + 26 * scale),
                             QPointF(x + 21 * scale, y + 31 * scale));
            painter.drawLine(QPointF(x + 31 * scale, y + 31 * scale),
                             QPointF(x + 26 * scale, y + 36 * scale));
        };
        // The second key must be painted first, so that the main one covers it. It is at three
        // quarters of the size and partly transparent: its ring is centred on (27.5, 9.5) with a
        // radius of 5.25, that of the main key on (14, 18).
        if (multiple) {
            QColor behind = ink;
            behind.setAlpha(150);
            key(20, 2, 0.75, behind);
        }
        key(4, 8, 1.0, ink);
    });
}

// Three bars of different lengths, for the properties overview; the closing form is crossed.
QImage metadataOverview(bool close)
{
    return drawn(44, 44, [&](QPainter &painter) {
        const QColor colours[] = {QColor(0x00, 0x69, 0xb7), QColor(0xb1, 0xc9, 0x01),
                                  QColor(0xff, 0x9c, 0x00)};
        const qreal lengths[] = {30, 20, 25};
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(colours[i]);
            // The bars start at y = 9, 19 and 29, each 6 high, which leaves gaps of 4 pixels.
            // Colours and lengths are matched by index, so both arrays need an entry for each bar.
            painter.drawRoundedRect(QRectF(7, 9 + i * 10, lengths[i], 6), 2, 2);
        }
        // The cross is painted after the bars and lies over them; the bars themselves are the same
        // in both forms.
        if (close) {
            painter.setPen(QPen(QColor(0xd0, 0x45, 0x45), 4, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(8, 8), QPointF(36, 36));
            painter.drawLine(QPointF(36, 8), QPointF(8, 36));
        }
    });
}

// The plain arrow of the property panel's value drop-down.
QImage valueDropDown()
{
    return drawn(40, 40, [&](QPainter &painter) {
        painter.setPen(QPen(QColor(0xfc, 0x8f, 0x00), 2));
        // A faint tint, with an alpha of 40 out of 255, so that what lies behind the button shows
        // through. The arrow gets the same orange in full.
        painter.setBrush(QColor(0xfc, 0x8f, 0x00, 40));
        painter.drawRoundedRect(QRectF(3, 3, 34, 34), 6, 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xfc, 0x8f, 0x00));
        painter.drawPolygon(QPolygonF({QPointF(11, 16), QPointF(29, 16), QPointF(20, 27)}));
    });
}

int main(int argc, char *argv[])
{
    // Drawing text needs Qt's font system, which exists only once a QGuiApplication has been made.
    // It must therefore come before the first image is drawn.
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program's own name counts as the first argument. A missing folder returns 2, unlike the
    // 1 of a failed image; a folder without names passes, draws nothing and returns 0.
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: tessaro_imagetool <folder> <name>...\n");
        return 2;
    }
    // Maps a file name to the function that draws it, not to a finished image, so the cost of
    // drawing falls on the requested names alone. Drawings that take parameters are wrapped in a
    // lambda that fixes them.
    std::map<QString, std::function<QImage()>> images = {
        {QStringLiteral("splash.png"), splash},
        {QStringLiteral("switch_on_background.png"), [] { return switchBackground(true); }},
        {QStringLiteral("switch_off_background.png"), [] { return switchBackground(false); }},
        {QStringLiteral("switch_handle.png"), switchHandle},
        {QStringLiteral("tickbox-ticked.png"), [] { return tickbox(true); }},
        {QStringLiteral("tickbox-empty.png"), [] { return tickbox(false); }},
        {QStringLiteral("drop_down_arrow.png"), dropDownArrow},
        {QStringLiteral("motif_arrow_left.png"), motifArrowLeft},
        {QStringLiteral("md_generic.png"), genericSource},
        {QStringLiteral("md_male.png"), [] { return personSource(false); }},
        {QStringLiteral("md_female.png"), [] { return personSource(true); }},
        {QStringLiteral("metadata_key_one.png"), [] { return metadataKey(false, false); }},
        {QStringLiteral("metadata_key_one_light.png"), [] { return metadataKey(false, true); }},
        {QStringLiteral("metadata_key_multi.png"), [] { return metadataKey(true, false); }},
        {QStringLiteral("metadata_key_multi_light.png"), [] { return metadataKey(true, true); }},
        {QStringLiteral("icon_metadata_overview.png"), [] { return metadataOverview(false); }},
        {QStringLiteral("icon_metadata_overview_close.png"), [] { return metadataOverview(true); }},
        {QStringLiteral("dropdown.png"), valueDropDown},
        {QStringLiteral("delete.png"), deleteIcon},
        {QStringLiteral("add.png"), [] { return addIcon(false, 32); }},
        {QStringLiteral("add-source.png"), [] { return addIcon(false, 44); }},
        {QStringLiteral("add-source_pressed.png"), [] { return addIcon(true, 44); }},
        {QStringLiteral("source-list.png"), [] { return sourceList(false); }},
        {QStringLiteral("source-list_pressed.png"), [] { return sourceList(true); }},
        {QStringLiteral("resize_handle.png"), [] { return resizeHandle(false); }},
        {QStringLiteral("resize_handle_light.png"), [] { return resizeHandle(true); }},
        {QStringLiteral("logo.png"), logo},
        {QStringLiteral("tessaro_logo.png"), reportLogo},
        {QStringLiteral("cloud-storage.png"), cloudStorage},
        {QStringLiteral("local-storage.png"), localStorage},
        {QStringLiteral("file-icon.png"), fileIcon},
        {QStringLiteral("list_item_delete.png"), listItemDelete},
        {QStringLiteral("list_item_edit.png"), [] { return listItemEdit(false); }},
        {QStringLiteral("list_item_editing.png"), [] { return listItemEdit(true); }},
        {QStringLiteral("question_order_down.png"), [] { return questionOrder(true); }},
        {QStringLiteral("question_order_up.png"), [] { return questionOrder(false); }},
        {QStringLiteral("textfield.png"), textField},
        {QStringLiteral("list_item_more.png"), [] { return addIcon(false, 32); }},
        {QStringLiteral("send_dark.png"), sendIcon},
        {QStringLiteral("all.png"), [] { return toolIcon(QStringLiteral("\u2217"), false); }},
        {QStringLiteral("current.png"), [] { return toolIcon(QStringLiteral("1"), false); }},
        {QStringLiteral("dropdown.png"), [] { return toolIcon(QStringLiteral("\u25be"), false); }},
        {QStringLiteral("delete_pressed.png"),
         [] { return toolIcon(QStringLiteral("\u2715"), true); }},
        {QStringLiteral("list_item_question.png"),
         [] {
             return badgeIcon(QStringLiteral("?"), QColor(0xd0, 0xd0, 0xe8),
                              QColor(0x13, 0x00, 0x57));
         }},
        {QStringLiteral("list_item_quote.png"),
         [] {
             return badgeIcon(QStringLiteral("\u201c"), QColor(0xd0, 0xd0, 0xe8),
                              QColor(0x13, 0x00, 0x57));
         }},
        {QStringLiteral("drag_symbol.png"),
         [] {
             return badgeIcon(QStringLiteral("\u201c"), QColor(0xfc, 0x8f, 0x00),
                              QColor(0x13, 0x00, 0x57));
         }},
        {QStringLiteral("q_previous_pressed.png"),
         [] { return toolIcon(QStringLiteral("\u25b2"), true); }},
        {QStringLiteral("q_next_pressed.png"),
         [] { return toolIcon(QStringLiteral("\u25bc"), true); }},
    };
    // The tool-bar icons, each with its pressed form.
    const std::pair<const char *, const char *> toolIcons[] = {
        {"home", "\u2302"},     {"project", "P"},
        {"export", "\u21e7"},   {"undo", "\u21b6"},
        {"redo", "\u21b7"},     {"view", "V"},
        {"groups", "G"},        {"query", "Q"},
        {"panel", "\u25a4"},    {"compare", "\u2194"},
        {"update", "\u21bb"},   {"help", "?"},
        {"settings", "\u2699"}, {"add_motif", "+"},
        {"copy", "\u2750"},     {"slide_horizontal", "\u21c6"},
    };
    // Each row adds two entries: "undo" becomes "undo.png" and "undo_pressed.png". The index
    // operator replaces an existing entry without notice, so a new row must not reuse a name from
    // the table above.
    for (const auto &icon : toolIcons) {
        const QString symbol = QString::fromUtf8(icon.second);
        // The symbol is captured by value, because the drawing runs long after this pass of the
        // loop has ended and its variables are gone.
        images[QString::fromLatin1(icon.first) + QStringLiteral(".png")] = [symbol] {
            return toolIcon(symbol, false);
        };
        images[QString::fromLatin1(icon.first) + QStringLiteral("_pressed.png")] = [symbol] {
            return toolIcon(symbol, true);
        };
    }
    // The bars' icons in both themes ("_dark" for the dark one).
    const std::pair<const char *, const char *> badges[] = {
        {"chat_light", "\u2026"}, {"chat_dark", "\u2026"},    {"chat_notification", "!"},
        {"memo-icon", "M"},       {"memo-icon-toggled", "M"}, {"search_on", "\u2315"},
        {"search_off", "\u2315"}, {"ellipsis", "\u2026"},
    };
    for (const auto &badge : badges) {
        const QString name = QString::fromLatin1(badge.first);
        const QString symbol = QString::fromUtf8(badge.second);
        // Decides by name whether the disc is orange. "chat_notification" needs a test of its own,
        // since it ends in "ion" and not in "_on"; the same holds for "memo-icon", which stays
        // unlit.
        const bool lit = name.endsWith(QStringLiteral("toggled"))
                         || name.endsWith(QStringLiteral("_on"))
                         || name == QStringLiteral("chat_notification");
        const QColor disc = lit ? QColor(0xfc, 0x8f, 0x00) : QColor(0xd0, 0xd0, 0xe8);
        images[name + QStringLiteral(".png")] = [=] {
            return badgeIcon(symbol, disc, QColor(0x13, 0x00, 0x57));
        };
        // The dark form keeps the orange of a lit disc and darkens an unlit one; its symbol is
        // yellow in both cases. For "search_on" this entry is named "search_on_dark.png".
        images[name + QStringLiteral("_dark.png")] = [=] {
            return badgeIcon(symbol, lit ? disc : QColor(0x28, 0x38, 0x4a),
                             QColor(0xfa, 0xcf, 0x6e));
        };
    }
    // The introduction's slides: the main picture and one mark per step.
    const std::pair<const char *, QRectF> slides[] = {
        {"main", QRectF()},
        {"import", QRectF(880, 0, 120, 60)},
        {"metadata", QRectF(1120, 60, 150, 60)},
        {"sources_list", QRectF(1000, 0, 270, 60)},
        {"add_motif", QRectF(770, 60, 90, 90)},
        {"motif", QRectF(100, 220, 180, 180)},
        {"search", QRectF(920, 60, 80, 60)},
        {"query", QRectF(440, 0, 90, 70)},
        {"report", QRectF(90, 0, 90, 70)},
        {"home", QRectF(0, 0, 90, 70)},
    };
    for (const auto &entry : slides) {
        const QRectF mark = entry.second;
        // The subfolder belongs to the key, so such an image is requested as "slides/home.png" and
        // ends up in a folder of that name.
        images[QStringLiteral("slides/") + QString::fromLatin1(entry.first) + QStringLiteral(".png")]
            = [mark] { return slide(mark); };
    }
    const QDir folder(arguments.at(1));
    // The names start at index 2, after the program and the folder. The first failure ends the
    // run, and images written before it remain in the folder.
    for (int i = 2; i < arguments.size(); ++i) {
        const auto image = images.find(arguments.at(i));
        if (image == images.end()) {
            std::fprintf(stderr, "no drawing for %s\n", qPrintable(arguments.at(i)));
            return 1;
        }
        // Saving does not create directories, so the path of the file, with a part such as
        // "slides", is made first. The result is not looked at here: if the directory cannot be
        // made, the save below fails and reports the file.
        QDir().mkpath(QFileInfo(folder.filePath(arguments.at(i))).path());
        // The image is drawn here, by calling the stored function. Qt picks the format from the
        // name's suffix, which is ".png" for every key in the map.
        if (!image->second().save(folder.filePath(arguments.at(i)))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder.filePath(arguments.at(i))));
            return 1;
        }
    }
    return 0;
}
