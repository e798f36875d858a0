#pragma once

#include <QColor>

// The text colour that reads best on a background: black on light colours, white on dark ones.
QColor contrastFontColor(const QColor &background);
