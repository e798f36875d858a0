// Draws the images of qrc:///qml/images/ into a folder: tessaro_imagetool <folder> <name>...
// Each name is one image of the table below; an unknown name fails the build.

#include <QDir>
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

namespace {

// A transparent image of that size, painted antialiased by `paint`.
QImage drawn(int width, int height, const std::function<void(QPainter &)> &paint)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

// The start-up splash: the name on a dark card with a few motif circles.
QImage splash()
{
    return drawn(640, 360, [&](QPainter &painter) {
        QPainterPath card;
        card.addRoundedRect(QRectF(0.5, 0.5, 639, 359), 18, 18);
        QLinearGradient background(0, 0, 0, 360);
        background.setColorAt(0, QColor(0x2b, 0x2f, 0x3a));
        background.setColorAt(1, QColor(0x1b, 0x1e, 0x25));
        painter.fillPath(card, background);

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
        QFont title(QStringLiteral("Lato"));
        title.setPixelSize(64);
        title.setBold(true);
        painter.setFont(title);
        painter.drawText(QRectF(48, 120, 360, 80), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Tessaro"));

        QFont version(QStringLiteral("Lato"));
        version.setPixelSize(20);
        painter.setFont(version);
        painter.setPen(QColor(0xb8, 0xbe, 0xcc));
        painter.drawText(QRectF(52, 200, 360, 30), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Version 2.5.3"));
    });
}

// The groove of a switch, 100 by 48 (drawn at twice the 50 by 24 dp it is shown at).
QImage switchBackground(bool on)
{
    return drawn(100, 48, [&](QPainter &painter) {
        painter.setPen(QPen(QColor(0x88, 0x88, 0x88), 2));
        painter.setBrush(on ? QColor(0xfc, 0x8f, 0x00) : QColor(0x51, 0x51, 0x5e));
        painter.drawRoundedRect(QRectF(1, 1, 98, 46), 23, 23);
    });
}

QImage switchHandle()
{
    return drawn(48, 48, [&](QPainter &painter) {
        painter.setPen(QPen(QColor(0x88, 0x88, 0x88), 2));
        painter.setBrush(QColor(0xf5, 0xf5, 0xf5));
        painter.drawEllipse(QRectF(3, 3, 42, 42));
    });
}

// A tick box, 36 by 36 (18 dp at twice the density).
QImage tickbox(bool ticked)
{
    return drawn(36, 36, [&](QPainter &painter) {
        painter.setPen(QPen(QColor(0xfc, 0x8f, 0x00), 3));
        painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
        painter.drawRoundedRect(QRectF(2.5, 2.5, 31, 31), 5, 5);
        if (ticked) {
            painter.setPen(
                QPen(QColor(0x13, 0x00, 0x57), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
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
        painter.drawPolygon(QPolygonF({QPointF(10, 15), QPointF(30, 15), QPointF(20, 27)}));
    });
}

// The sign-in dialog's cloud: three overlapping circles on a flat base.
QImage cloudStorage()
{
    return drawn(96, 96, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x4f, 0xa3, 0xe0));
        painter.drawEllipse(QPointF(34, 56), 18, 18);
        painter.drawEllipse(QPointF(54, 44), 24, 24);
        painter.drawEllipse(QPointF(72, 58), 16, 16);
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
        painter.drawLine(QPointF(30, 78), QPointF(66, 78));
    });
}

// A project file of the recent list: a page with a folded corner.
QImage fileIcon()
{
    return drawn(32, 32, [&](QPainter &painter) {
        painter.setPen(QPen(QColor(0x13, 0x00, 0x57), 1.5));
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygonF(
            {QPointF(7, 3), QPointF(20, 3), QPointF(26, 9), QPointF(26, 29), QPointF(7, 29)}));
        painter.drawPolyline(QPolygonF({QPointF(20, 3), QPointF(20, 9), QPointF(26, 9)}));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: tessaro_imagetool <folder> <name>...\n");
        return 2;
    }
    const std::map<QString, std::function<QImage()>> images = {
        {QStringLiteral("splash.png"), splash},
        {QStringLiteral("switch_on_background.png"), [] { return switchBackground(true); }},
        {QStringLiteral("switch_off_background.png"), [] { return switchBackground(false); }},
        {QStringLiteral("switch_handle.png"), switchHandle},
        {QStringLiteral("tickbox-ticked.png"), [] { return tickbox(true); }},
        {QStringLiteral("tickbox-empty.png"), [] { return tickbox(false); }},
        {QStringLiteral("drop_down_arrow.png"), dropDownArrow},
        {QStringLiteral("cloud-storage.png"), cloudStorage},
        {QStringLiteral("local-storage.png"), localStorage},
        {QStringLiteral("file-icon.png"), fileIcon},
    };
    const QDir folder(arguments.at(1));
    for (int i = 2; i < arguments.size(); ++i) {
        const auto image = images.find(arguments.at(i));
        if (image == images.end()) {
            std::fprintf(stderr, "no drawing for %s\n", qPrintable(arguments.at(i)));
            return 1;
        }
        if (!image->second().save(folder.filePath(arguments.at(i)))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder.filePath(arguments.at(i))));
            return 1;
        }
    }
    return 0;
}
