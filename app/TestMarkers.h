#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The lines the whole-program tests and benchmarks read off the program's standard output to
// follow its screens ("HubWorkspaceScreen.boardShown <board> <shapes>", "HubInviteScreen.shown"
// ...). They are for those readers alone: unless TESSARY_TEST_MARKERS is "1" when the object is
// made, mark() writes nothing, and a hub in use prints only its log lines. A line goes straight to
// the standard output, whole and at once; it passes neither through the message handler nor into
// the log file.
//
// The interface finds it as TEST_MARKERS and calls mark(name, ...) with up to three arguments.
class TestMarkers : public QObject
{
    Q_OBJECT

public:
    // The environment variable that switches the markers on.
    static const char* const kSwitch;

    // Reads the switch once, now.
    explicit TestMarkers(QObject* parent = nullptr);

    bool isOn() const { return m_on; }

    Q_INVOKABLE void mark(const QString& name) const;
    Q_INVOKABLE void mark(const QString& name, const QVariant& first) const;
    Q_INVOKABLE void mark(const QString& name, const QVariant& first, const QVariant& second) const;
    Q_INVOKABLE void mark(const QString& name, const QVariant& first, const QVariant& second, const QVariant& third) const;

    // "<name> <arguments separated by spaces>" and the line end: each argument as JavaScript
    // writes it as text (a missing value "undefined", a null one "null", 3.0 as "3").
    static QByteArray line(const QString& name, const QVariantList& arguments);

private:
    void _write(const QString& name, const QVariantList& arguments) const;

    const bool m_on;
};
