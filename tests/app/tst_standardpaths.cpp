/*
 * Checks the places where the program keeps its own data: where they lie, that they are created on
 * demand, and that group and others get no access to them. Expected paths are built from
 * TestEnvironment, so the tests work inside its folders. Two tests point the data root elsewhere
 * through an environment variable while the process runs, so applicationDataFolder() has to look
 * at the variable on each call and may not keep an earlier answer. Failures are expected as return
 * values: an empty path, a PrivateFile result or a text that names the problem.
 */
#include "app/StandardPaths.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

class TestStandardPaths : public QObject
{
    Q_OBJECT

private slots:
    void dataFolderBelowTheDataRoot()
    {
        const QString expected = TestEnvironment::instance().dataFolder();
        // Clearing the folder first makes sure that the call below has to create it, with the
        // right permissions, and does not just find it.
        QDir(expected).removeRecursively();
        QCOMPARE(applicationDataFolder(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        // In Qt's permission flags 0x0070 covers read, write and execute for the group and 0x0007
        // the same for others. An empty result therefore means that neither has access.
        QCOMPARE(QFileInfo(expected).permissions() & 0x0077, QFileDevice::Permissions());

        // Removed while running: the next call makes it again.
        QVERIFY(QDir(expected).removeRecursively());
        QCOMPARE(applicationDataFolder(), expected);
        QVERIFY(QFileInfo(expected).isDir());
    }

    void organisationNotRepeated()
    {
        const QByteArray saved = qgetenv("TESSARY_DATA_ROOT");
        // The root already ends in the organisation's folder, so just the application's folder may
        // be added to it.
        const QString root = TestEnvironment::instance().root() + "/kiosk/BrindlewickTechnologiesLtd";
        qputenv("TESSARY_DATA_ROOT", root.toUtf8());
        QCOMPARE(applicationDataFolder(), root + "/TessaryWorkspace");
        qputenv("TESSARY_DATA_ROOT", saved);
    }

    void uncreatableDataFolderIsEmpty()
    {
        const QByteArray saved = qgetenv("TESSARY_DATA_ROOT");
        const QString blocker = TestEnvironment::instance().root() + "/a-file";
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The root is placed below a plain file, where no folder can be created whatever the
        // user's rights are. The answer must then be an empty string, not a path that cannot be
        // used.
        qputenv("TESSARY_DATA_ROOT", (blocker + "/below").toUtf8());
        QCOMPARE(applicationDataFolder(), QString());
        qputenv("TESSARY_DATA_ROOT", saved);
    }

    void temporaryFolderIsPrivate()
    {
        const QString temp = firstStandardLocation(QStandardPaths::TempLocation);
        QCOMPARE(temp, TestEnvironment::instance().cacheHome() + "/BrindlewickTechnologiesLtd/TessaryWorkspace/Temp");
        QVERIFY(QFileInfo(temp).isDir());
        QCOMPARE(QFileInfo(temp).permissions() & 0x0077, QFileDevice::Permissions());
        // The test root may itself lie in /tmp, so a path there is accepted as long as it is
        // inside that root.
        QVERIFY(!temp.startsWith("/tmp/") || temp.startsWith(TestEnvironment::instance().root()));
    }

    void knownLocations_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("desktop") << int(QStandardPaths::DesktopLocation);
        QTest::newRow("documents") << int(QStandardPaths::DocumentsLocation);
        QTest::newRow("pictures") << int(QStandardPaths::PicturesLocation);
        QTest::newRow("home") << int(QStandardPaths::HomeLocation);
        QTest::newRow("downloads") << int(QStandardPaths::DownloadLocation);
    }
    void knownLocations()
    {
        QFETCH(int, type);
        // The location travels through the data table as an int and is turned back into the
        // enumeration here.
        const QStringList list = standardLocations(QStandardPaths::StandardLocation(type));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first(), QStandardPaths::writableLocation(QStandardPaths::StandardLocation(type)));
        // Tests keep out of the user's own folders.
        QVERIFY2(list.first().startsWith(TestEnvironment::instance().root() + "/home"), qPrintable(list.first()));
    }

    // Files of the program are made private without ever following a link.
    void preparePrivateFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        QTest::newRow("missing") << "missing" << int(PrivateFile::Ready);
        QTest::newRow("readable by everybody") << "open" << int(PrivateFile::Ready);
        QTest::newRow("symbolic link") << "link" << int(PrivateFile::SymbolicLink);
        QTest::newRow("folder") << "folder" << int(PrivateFile::Unusable);
        QTest::newRow("in a folder that is not there") << "no folder" << int(PrivateFile::Missing);
    }
    void preparePrivateFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, result);
        // Each kind gets its own folder, because QFile::copy() and QFile::link() refuse to replace
        // a file that is already there.
        const QString folder = TestEnvironment::instance().root() + "/private-file-" + kind;
        QDir().mkpath(folder);
        QString path = folder + "/settings.ini";
        const QString target = folder + "/target";
        QFile targetFile(target);
        QVERIFY(targetFile.open(QIODevice::WriteOnly));
        targetFile.write("elsewhere");
        targetFile.close();
        // The target starts out readable by others, so a call that followed the link and tightened
        // the wrong file would show in the check of this bit below.
        QVERIFY(targetFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        if (kind == "open") {
            QVERIFY(QFile::copy(target, path));
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        } else if (kind == "link") {
            QVERIFY(QFile::link(target, path));
        } else if (kind == "folder") {
            // The path of the settings file itself becomes a folder here, which cannot be used as
            // a file.
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "no folder") {
            path = folder + "/not-there/settings.ini";
        }

        // The leading :: is needed because this test method has the same name and would otherwise
        // hide the function under test.
        QCOMPARE(int(::preparePrivateFile(path)), result);
        QCOMPARE(readWholeFile(target), QByteArray("elsewhere"));
        QVERIFY(QFileInfo(target).permissions() & QFileDevice::ReadOther);
        // For the kind "missing" nothing was made at the path, so Ready also promises that the
        // file has been created.
        if (result == int(PrivateFile::Ready)) {
            QVERIFY(QFileInfo(path).isFile());
            QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
        }
    }

    void privateFolderProblems()
    {
        const QString folder = TestEnvironment::instance().root() + "/private-folder";
        QVERIFY(makePrivateFolder(folder));
        QCOMPARE(privateFolderProblem(folder), QString());
        // A folder that does not exist is not a problem: the text is empty, just as for a private
        // one.
        QCOMPARE(privateFolderProblem(folder + "/not-there"), QString());
        // Group write is added to the owner's full access, 0700, which gives the 0720 quoted in
        // the message.
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteGroup));
        QCOMPARE(privateFolderProblem(folder), QString("other users may write to it (mode 0720)"));
    }

    void unknownLocationWarns()
    {
        // The expected warning has to be announced before the call and must match letter for
        // letter, odd spelling included; the test fails if it does not appear. The list then holds
        // one empty string and is not itself empty.
        QTest::ignoreMessage(QtWarningMsg, "StandarLocationToKnownFolderID not implemented!!!!");
        const QStringList list = standardLocations(QStandardPaths::FontsLocation);
        QCOMPARE(list, QStringList(QString("")));
    }
};

TESSARY_TEST_MAIN(TestStandardPaths, QCoreApplication)
#include "tst_standardpaths.moc"
