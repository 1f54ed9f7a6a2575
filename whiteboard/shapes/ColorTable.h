#pragma once

#include <QColor>

// The engine's default colours, fixed at build time and ready before main runs.
namespace ColorTable {

inline const QColor defaultBackgroundColor { Qt::white };
inline const QColor defaultBrushColor { Qt::transparent };
inline const QColor defaultLineColor { Qt::black };
// Opaque #ffe401: red 255, green 228, blue 1.
inline const QColor postItColor { "#ffe401" };
inline const QColor textBackgroundColor { Qt::transparent };

struct Entry
{
    const char* name;
    const QColor& color;
};

// Every colour of the table by its name, for whatever lists or checks them.
inline const Entry entries[] = {
    { "defaultBackgroundColor", defaultBackgroundColor },
    { "defaultBrushColor", defaultBrushColor },
    { "defaultLineColor", defaultLineColor },
    { "postItColor", postItColor },
    { "textBackgroundColor", textBackgroundColor },
};

} // namespace ColorTable
