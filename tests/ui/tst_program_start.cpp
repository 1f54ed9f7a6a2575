#include "tests/common/ProgramRunner.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

// The program starts its interface cleanly while the screens and native objects not yet in this
// repository are missing: no QML error, warning or script exception in its output.
class TestProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void rootWindowLoadsWithoutErrors()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        ProgramRunner program(TestEnvironment::instance().root() + QStringLiteral("/world"));
        QVERIFY(program.start());
        QVERIFY2(program.waitUntilRunning(), program.output().constData());
        QVERIFY2(program.waitForOutput("ApplicationWindow visibility changed to"), program.output().constData());
        QVERIFY(program.isRunning());
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        const QString output = QString::fromUtf8(program.output());
        const QRegularExpression qmlProblem(QStringLiteral("(qrc:/[^\\s]*\\.(qml|js):\\d+)|ReferenceError|TypeError|"
                                                           "is not defined|Cannot read property|QQmlComponent"));
        const QRegularExpressionMatch match = qmlProblem.match(output);
        QVERIFY2(!match.hasMatch(), qPrintable(output.mid(qMax(0, match.capturedStart() - 200), 600)));
    }
};

TESSARY_TEST_MAIN(TestProgramStart, QCoreApplication)
#include "tst_program_start.moc"
