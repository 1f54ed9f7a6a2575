// The file chooser over the real drive list and drive watcher, wired as start-up wires them, in a
// mount namespace of its own (this program again under unshare): a drive (a tmpfs) mounted while
// the chooser is open appears among its drives; unmounting it while its folder is shown sends the
// chooser back to its root folder.

#include "hub/DriveWatcher.h"
#include "hub/DrivesListModel.h"
#include "tests/common/TestEnvironment.h"
#include "ui/native/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/mount.h>

namespace {

// Its presence is tested, not its value: where it is set, this process is already the one inside
// the namespace. Without it the inner run would start unshare again instead of the checks.
const char* insideMarker = "TESSARY_CHOOSER_IN_NAMESPACE";

// An id cannot be reached from C++, so the alias hands the chooser out as the window's "dialog"
// property.
const char* windowSource = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/components"

Window {
    width: 1920
    height: 1080
    visible: true
    property alias dialog: chooser
    UniversalFileDialog { id: chooser; okButtonText: "Save" }
}
)";

// Reads the drives the dialog itself shows, not the model behind it, so a name in this list has
// come the whole way from the watcher. Without a drives object the list is empty.
QStringList driveNames(QObject* dialog)
{
    QObject* drives = dialog->property("drives").value<QObject*>();
    return drives ? drives->property("names").toStringList() : QStringList();
}

} // namespace

class TestFileChooserDrives : public QObject
{
    Q_OBJECT

private slots:
    // Runs twice, in two processes: the outer one starts this same program under unshare with the
    // marker set, and the inner one goes straight to inside().
    void driveTakenAway()
    {
        if (qEnvironmentVariableIsSet(insideMarker)) {
            inside();
            return;
        }
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty())
            QSKIP("unshare is not installed: the test cannot make a mount namespace of its own");
        // Mapping the user to root in a new user namespace is what lets an ordinary user mount in
        // the new mount namespace.
        const QStringList namespaces { "--user", "--map-root-user", "--mount" };
        QTemporaryDir probe;
        QProcess check;
        // A real mount is tried, since unshare may start and the mount still be refused. The
        // argument after the script becomes $0, which spares quoting the path.
        check.start(unshare, namespaces + QStringList { "/bin/sh", "-c", "mount -t tmpfs none \"$0\"", probe.path() });
        QVERIFY(check.waitForFinished(10000));
        if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
            QSKIP(qPrintable("This machine gives no mount namespace to mount in (a chroot or a container?): "
                             + QString::fromLocal8Bit(check.readAllStandardError()).simplified()));

        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(insideMarker, "1");
        // No display is needed for what is checked; the software scene graph draws offscreen.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QT_QUICK_BACKEND", "software");
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        // The function name as argument makes Qt Test run that one test in the inner process.
        run.start(unshare, namespaces + QStringList { QCoreApplication::applicationFilePath(), "driveTakenAway" });
        QVERIFY(run.waitForFinished(90000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(output));
        // A skipped test also exits with 0, so the exit code does not show that the checks ran;
        // the PASS line does.
        QVERIFY2(output.contains("PASS   : TestFileChooserDrives::driveTakenAway()"), qPrintable(output));
    }

private:
    // A failing check returns from here alone, but Qt Test records it, and the inner process then
    // exits with a code other than 0.
    void inside()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The kernel lists a mount under its resolved path, so a symbolic link in the temporary
        // path would keep the names from matching.
        const QString root = QFileInfo(folder.path()).canonicalFilePath() + "/root";
        const QString drive = QFileInfo(folder.path()).canonicalFilePath() + "/usb";
        QVERIFY(QDir().mkpath(root));
        QVERIFY(QDir().mkpath(drive));

        // As start-up publishes and wires them.
        DrivesListModel drivesModel;
        // The engine is declared after the watcher and the model, so it is destroyed before them:
        // its context holds bare pointers to both.
        DriveWatcher watcher;
        connect(&watcher, &DriveWatcher::deviceAdded, &drivesModel, &DrivesListModel::reload);
        connect(&watcher, &DriveWatcher::deviceRemoved, &drivesModel, &DrivesListModel::reload);
        QVERIFY(watcher.start());
        LocalFiles::registerQmlType();
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("LOGGER_CONFIG", QVariantMap { { "enable", false } });
        engine.rootContext()->setContextProperty("DRIVES_MODEL", &drivesModel);
        engine.rootContext()->setContextProperty("DEVICE_WATCHER", &watcher);
        QQmlComponent component(&engine);
        component.setData(windowSource, QUrl("qrc:/tst_filechooserdrives.qml"));
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        QObject* dialog = window->property("dialog").value<QObject*>();
        QVERIFY(dialog);
        const QString rootUrl = QUrl::fromLocalFile(root).toString();
        const QString driveUrl = QUrl::fromLocalFile(drive).toString();
        dialog->setProperty("rootFolderPath", rootUrl);
        QVERIFY(QMetaObject::invokeMethod(dialog, "open"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(!driveNames(dialog).contains(drive));

        QVERIFY2(::mount("none", QFile::encodeName(drive).constData(), "tmpfs", 0, nullptr) == 0, strerror(errno));
        QTRY_VERIFY_WITH_TIMEOUT(driveNames(dialog).contains(drive), 5000);
        // Written after the mount, so it lies on the tmpfs and is the one entry expected there.
        QFile onDrive(drive + "/minutes.png");
        QVERIFY(onDrive.open(QIODevice::WriteOnly));
        onDrive.close();

        // Going into the drive, as a press on it does.
        QObject* drives = dialog->property("drives").value<QObject*>();
        drives->setProperty("path", driveUrl);
        QCOMPARE(dialog->property("filePath").toString(), driveUrl);
        QObject* list = dialog->property("fileList").value<QObject*>();
        QObject* model = list->property("model").value<QObject*>();
        // The folder is waited for before the count, so that the count is the drive's and not one
        // left from the root folder.
        QTRY_COMPARE(list->property("listedFolder").toString(), driveUrl);
        QTRY_COMPARE(model->property("count").toInt(), 1);

        // A plain unmount fails as busy while something holds the folder open; MNT_DETACH takes it
        // out of the tree at once.
        QVERIFY2(::umount2(QFile::encodeName(drive).constData(), MNT_DETACH) == 0, strerror(errno));
        QTRY_VERIFY_WITH_TIMEOUT(!driveNames(dialog).contains(drive), 5000);
        // Compared without waiting: by the time the drive has left the list, the chooser must
        // already have gone back.
        QCOMPARE(dialog->property("filePath").toString(), rootUrl);
        QTRY_COMPARE(list->property("listedFolder").toString(), rootUrl);
        QVERIFY(dialog->property("visible").toBool());
    }
};

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QGuiApplication app(argc, argv);
    TestFileChooserDrives test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filechooserdrives.moc"
