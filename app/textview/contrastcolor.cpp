/*
 * Picks black or white text from the background's weighted brightness, ignoring its alpha.
 */
#include "contrastcolor.h"

QColor contrastFontColor(const QColor &background)
{
    // The value is a darkness: white gives 0, black 1, pure yellow 0.114.
    const double luminance = 1.0
                             - (0.299 * background.red() + 0.587 * background.green()
                                + 0.114 * background.blue())
                                   / 255.0;
    return luminance < 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}
