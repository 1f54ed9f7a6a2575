#include "app/TestMarkers.h"

#include "app/MessageHandler.h"

#include <QLocale>
#include <QMetaType>
#include <QStringList>

#include <cmath>

const char* const TestMarkers::kSwitch = "TESSARY_TEST_MARKERS";

namespace {

// A value from the interface as JavaScript's String() gives it, for the values the screens pass.
QString markerText(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("undefined");
    switch (value.userType()) {
    case QMetaType::Nullptr:
        return QStringLiteral("null");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (std::isnan(number))
            return QStringLiteral("NaN");
        if (std::isinf(number))
            return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        // A whole number has no decimals and no exponent, as in JavaScript, up to 2^53.
        if (number == std::trunc(number) && std::fabs(number) < 9007199254740992.0)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return value.toString();
    }
}

} // namespace

TestMarkers::TestMarkers(QObject* parent)
    : QObject(parent)
    , m_on(qgetenv(kSwitch) == "1")
{
}

void TestMarkers::mark(const QString& name) const
{
    _write(name, {});
}

void TestMarkers::mark(const QString& name, const QVariant& first) const
{
    _write(name, { first });
}

void TestMarkers::mark(const QString& name, const QVariant& first, const QVariant& second) const
{
    _write(name, { first, second });
}

void TestMarkers::mark(const QString& name, const QVariant& first, const QVariant& second, const QVariant& third) const
{
    _write(name, { first, second, third });
}

QByteArray TestMarkers::line(const QString& name, const QVariantList& arguments)
{
    QStringList parts { name };
    for (const QVariant& argument : arguments)
        parts.append(markerText(argument));
    QByteArray text = parts.join(QLatin1Char(' ')).toUtf8();
    // A line end inside an argument would make a second line that a reader takes for another marker.
    text.replace('\n', ' ');
    text.append('\n');
    return text;
}

void TestMarkers::_write(const QString& name, const QVariantList& arguments) const
{
    if (m_on)
        tessary::log::writeOutput(line(name, arguments));
}
