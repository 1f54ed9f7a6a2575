// The drives of the file chooser: mount tables recorded from real machines (a desktop, a
// container) and hostile ones read into drives, the model and the watcher over such tables, and
// the watcher in a mount namespace of its own while a tmpfs is mounted and unmounted there.

#include "hub/DriveWatcher.h"
#include "hub/DrivesListModel.h"
#include "hub/MountTable.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// QFINDTESTDATA looks the table up from the source and build folders, so the tests don't depend on
// the folder they are started in.
QByteArray fixture(const QString& name)
{
    return readWholeFile(QFINDTESTDATA("data/mountinfo/" + name));
}

// A system folder, or a kernel tree anywhere (a chroot's /proc or /sys).
bool isSystemFolder(const QString& path)
{
    // The slash added before the prefix test keeps the match to whole names: /dev/shm is under
    // /dev, while /devices is not.
    for (const char* folder : { "/proc", "/sys", "/dev", "/run" })
        if (path == QLatin1String(folder) || path.startsWith(QLatin1String(folder) + QLatin1Char('/')))
            return true;
    // Comparing whole path parts finds a kernel tree at any depth: /srv/chroot/proc/1 has the part
    // "proc", while /srv/process has none that matches.
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.contains(QLatin1String("proc")) || parts.contains(QLatin1String("sys"));
}

} // namespace

// The tests climb from single fields and entries to whole tables, then to a table file that is
// rewritten, and last to real mounts, so the first one that fails shows how deep the trouble sits.
class TestDrives : public QObject
{
    Q_OBJECT

private slots:
    void unescape_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("expected");

        // The doubled backslash puts the four characters \040 into the field, as the kernel writes
        // a blank: octal 40 is 32.
        QTest::newRow("a blank") << QByteArray("/media/My\\040Stick") << "/media/My Stick";
        QTest::newRow("a tab and a line break") << QByteArray("a\\011b\\012c") << "a\tb\nc";
        QTest::newRow("a backslash") << QByteArray("back\\134slash") << "back\\slash";
        // Octal 303 and 251 are the bytes C3 and A9, which make one letter only together. The
        // bytes must therefore be unescaped first and decoded as UTF-8 afterwards.
        QTest::newRow("UTF-8 bytes") << QByteArray("caf\\303\\251") << QString::fromUtf8("caf\xc3\xa9");
        // An escape takes exactly three digits: \040 becomes the blank and the 1 after it stays as
        // text.
        QTest::newRow("a digit after the escape") << QByteArray("\\0401") << " 1";
        QTest::newRow("two digits at the end") << QByteArray("x\\04") << "x\\04";
        // Octal 400 is 256, one more than a byte can hold, so the text stays as it was written.
        QTest::newRow("above 377") << QByteArray("x\\400") << "x\\400";
        QTest::newRow("not octal") << QByteArray("x\\9ab") << "x\\9ab";
        QTest::newRow("a lone backslash at the end") << QByteArray("x\\") << "x\\";
        QTest::newRow("nothing to unescape") << QByteArray("/home") << "/home";
    }

    void unescape()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, expected);
        QCOMPARE(MountTable::unescape(field), expected);
    }

    void isDrive_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<bool>("drive");

        QTest::newRow("the root file system") << "ext4" << "/" << true;
        QTest::newRow("a USB stick") << "vfat" << "/media/hub/STICK" << true;
        QTest::newRow("an NTFS disk through fuse") << "fuseblk" << "/media/hub/Disk" << true;
        QTest::newRow("a network share") << "cifs" << "/mnt/share" << true;
        // The type alone does not settle a tmpfs: it counts here, but not under /run or /dev in
        // the rows below.
        QTest::newRow("a tmpfs of one's own") << "tmpfs" << "/mnt/scratch" << true;
        QTest::newRow("a tmpfs under /run") << "tmpfs" << "/run/user/1000" << false;
        QTest::newRow("/run itself") << "tmpfs" << "/run" << false;
        QTest::newRow("a tmpfs under /dev") << "tmpfs" << "/dev/shm" << false;
        QTest::newRow("proc") << "proc" << "/proc" << false;
        // The mount point is an ordinary one, so the type has to rule this one out.
        QTest::newRow("proc elsewhere") << "proc" << "/mnt/proc" << false;
        QTest::newRow("sysfs") << "sysfs" << "/sys" << false;
        QTest::newRow("devtmpfs") << "devtmpfs" << "/dev" << false;
        QTest::newRow("overlay") << "overlay" << "/" << false;
        QTest::newRow("squashfs") << "squashfs" << "/snap/core/1" << false;
        QTest::newRow("cgroup2") << "cgroup2" << "/sys/fs/cgroup" << false;
        QTest::newRow("mqueue elsewhere") << "mqueue" << "/mnt/queue" << false;
        QTest::newRow("autofs") << "autofs" << "/net" << false;
        QTest::newRow("binfmt_misc") << "binfmt_misc" << "/proc/sys/fs/binfmt_misc" << false;
        QTest::newRow("nsfs") << "nsfs" << "/run/netns/x" << false;
        // The ext4 type passes in other rows, so here the mount point has to decide.
        QTest::newRow("a file bound over /etc/hosts") << "ext4" << "/etc/hosts" << false;
        // This row and the next catch a bare prefix comparison, which would take /devices for
        // something under /dev.
        QTest::newRow("/devices is not /dev") << "ext4" << "/devices" << true;
        QTest::newRow("/running is not /run") << "ext4" << "/running" << true;
    }

    void isDrive()
    {
        QFETCH(QString, type);
        QFETCH(QString, mountPoint);
        QFETCH(bool, drive);
        MountEntry entry;
        entry.fileSystemType = type;
        entry.mountPoint = mountPoint;
        // One source serves for every row, so a difference in the results can only come from the
        // type or the mount point.
        entry.source = "/dev/x";
        QCOMPARE(MountTable::isDrive(entry), drive);
    }

    void drivesOfRecordedTables_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("drives");

        QTest::newRow("a desktop") << "desktop.txt"
                                   << QStringList { "/", "/boot/efi", "/home", "/media/hub/KINGSTON", "/media/hub/Backup Disk", "/mnt/share" };
        QTest::newRow("a container") << "container.txt" << QStringList { "/data" };
        QTest::newRow("escaped mount points") << "escaped.txt"
                                              << QStringList { "/", "/media/hub/My Stick", "/media/hub/tab\tand\nnewline",
                                                               "/media/hub/back\\slash", QString::fromUtf8("/media/hub/caf\xc3\xa9"),
                                                               "/mnt/scratch space" };
        // A mount point that is mounted over is still one place to open, so /mnt/data is expected
        // once.
        QTest::newRow("mounts stacked on one mount point") << "stacked.txt" << QStringList { "/", "/mnt/data" };
        QTest::newRow("a chroot's kernel file systems") << "chroot.txt" << QStringList { "/", "/srv/chroot/home" };
        // Following parent ids must come to an end even when they never reach a root, and the
        // three mounts must still be listed.
        QTest::newRow("parents in a loop") << "hostile/parent-loop.txt" << QStringList { "/mnt/a", "/mnt/b", "/mnt/self" };
        QTest::newRow("an empty table") << "" << QStringList();
    }

    void drivesOfRecordedTables()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, drives);
        const QByteArray text = file.isEmpty() ? QByteArray() : fixture(file);
        // Only the row without a file name may have an empty table. A recorded table that reads as
        // empty stops here, before it can be mistaken for a wrong list of drives.
        QVERIFY(file.isEmpty() || !text.isEmpty());
        QCOMPARE(MountTable::drives(MountTable::parse(text)), drives);
    }

    // Lines that do not have the form are skipped; the others are read as they stand.
    void hostileTable()
    {
        const QList<MountEntry> entries = MountTable::parse(fixture("hostile/malformed.txt"));
        // Broken escapes keep their backslash, and the name of 70000 letters must come through
        // uncut. The last name is not valid UTF-8, so the expected value goes through decodeName
        // to get the same conversion as a file name.
        const QStringList expected { "/", "/media/bad\\9escape", "/media/short\\04", "/media/too\\400big", "/media/trailing\\",
                                     "/media/" + QString(70000, 'a'), "/media/ok", "/media/many", "/media/unterminated",
                                     QFile::decodeName("/media/\xff\xfe") };
        QCOMPARE(MountTable::drives(entries), expected);
        QCOMPARE(entries.at(0).mountId, 28);
        QCOMPARE(entries.at(0).parentId, 1);
        QCOMPARE(entries.at(0).source, QString("/dev/sda2"));
        QCOMPARE(entries.last().source, QString("/dev/sdb9"));
    }

    // The model reads the table when asked; reload tells bindings to ask again.
    void modelAndWatcherOverAFile()
    {
        const QString table = TestEnvironment::instance().root() + "/mountinfo";
        // The file is closed when the lambda returns, so the whole table is on disk before the
        // next read. Truncating leaves no tail of a longer table behind.
        const auto write = [&](const QString& name) {
            QFile file(table);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(fixture(name));
        };
        write("stacked.txt");
        DrivesListModel model(table);
        DriveWatcher watcher(table);
        QVERIFY(watcher.start());
        QCOMPARE(watcher.drives(), QStringList({ "/", "/mnt/data" }));
        // The spies are made after start(), so the drives found at the start are not in their
        // counts.
        QSignalSpy changed(&model, &DrivesListModel::modelChanged);
        QSignalSpy added(&watcher, &DriveWatcher::deviceAdded);
        QSignalSpy removed(&watcher, &DriveWatcher::deviceRemoved);
        QCOMPARE(model.model(), QStringList({ "/", "/mnt/data" }));

        write("escaped.txt");
        QCOMPARE(changed.count(), 0);
        // The model already gives the six new drives, although it has not signalled a change.
        QCOMPARE(model.model().size(), 6);
        model.reload();
        QCOMPARE(changed.count(), 1);

        // The scan compares the drives known so far, / and /mnt/data, with the six in the new
        // table. / is in both, so one drive leaves and five arrive.
        watcher.rescan();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().first().toString(), QString("/mnt/data"));
        QCOMPARE(added.count(), 5);
        QCOMPARE(added.first().first().toString(), QString("/media/hub/My Stick"));
        // A second scan of the same table must announce nothing again.
        watcher.rescan();
        QCOMPARE(added.count(), 5);
        QCOMPARE(removed.count(), 1);

        DriveWatcher nowhere(TestEnvironment::instance().root() + "/no-such-table");
        QVERIFY(!nowhere.start());
        QVERIFY(!nowhere.isRunning());
    }

    // The watcher in a mount namespace of its own (drive_probe under unshare): a tmpfs mounted
    // there arrives within a second and leaves within a second; the system's own file systems,
    // also those mounted meanwhile, never appear.
    void watcherInAMountNamespace()
    {
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty())
            QSKIP("unshare is not installed: the test cannot make a mount namespace of its own");
        // The kernel lists mount points with symbolic links resolved. The path is resolved here
        // too, or the comparisons with the probe's ADDED and REMOVED lines could miss.
        const QString root = QFileInfo(TestEnvironment::instance().root()).canonicalFilePath();
        const QString drive = root + "/drive";
        const QString queue = root + "/queue";
        const QString kernelTree = root + "/sysroot";
        QVERIFY(QDir().mkpath(drive));
        QVERIFY(QDir().mkpath(queue));
        QVERIFY(QDir().mkpath(kernelTree));

        // Being root inside a user namespace of its own lets the child mount without real
        // privileges. The mqueue and sysfs mounts below also need IPC and network namespaces that
        // belong to that user namespace.
        const QStringList namespaces { "--user", "--map-root-user", "--mount", "--ipc", "--net" };
        QProcess check;
        // The argument after the script becomes $0, which hands the path to the shell without
        // pasting it into the command. This trial mount vanishes with its namespace when the shell
        // ends.
        check.start(unshare, namespaces + QStringList { "/bin/sh", "-c", "mount -t tmpfs none \"$0\"", drive });
        QVERIFY(check.waitForFinished(10000));
        if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
            QSKIP(qPrintable("This machine gives no mount namespace to mount in (a chroot or a container?): "
                             + QString::fromLocal8Bit(check.readAllStandardError()).simplified()));

        const QString probe = QCoreApplication::applicationDirPath() + "/drive_probe";
        QVERIFY(QFileInfo(probe).isExecutable());

        QProcess watcher;
        QStringList lines;
        // Output arrives in pieces that may end inside a line. After "ADDED\t/a\nDO" the first
        // line goes to lines and "DO" waits here for its rest.
        QByteArray partial;
        connect(&watcher, &QProcess::readyReadStandardOutput, this, [&] {
            partial += watcher.readAllStandardOutput();
            int end;
            while ((end = partial.indexOf('\n')) >= 0) {
                lines.append(QString::fromUtf8(partial.left(end)));
                partial.remove(0, end + 1);
            }
        });
        watcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        watcher.start(unshare, namespaces + QStringList { probe });
        QTRY_VERIFY_WITH_TIMEOUT(!lines.isEmpty(), 10000);
        const QStringList ready = lines.takeFirst().split('\t');
        QCOMPARE(ready.first(), QString("READY"));
        // Which drives exist at the start depends on the machine, so they are checked by rule and
        // not against a fixed list.
        for (const QString& path : ready.mid(1))
            QVERIFY2(!isSystemFolder(path), qPrintable(path));

        const auto run = [&](const QString& command) {
            watcher.write(("run " + command + "\n").toUtf8());
        };
        // The first line of that kind, waiting for the probe's output as it comes.
        const auto waitFor = [&](const QString& kind) -> QString {
            QElapsedTimer waited;
            waited.start();
            // The spy is connected after the lambda that fills lines, and slots run in the order
            // of connection, so lines is up to date when wait returns. Lines of other kinds stay
            // in the list for the check at the end. After about ten seconds without a match the
            // result is a null string, which fails the caller's comparison.
            QSignalSpy output(&watcher, &QProcess::readyReadStandardOutput);
            do {
                for (int i = 0; i < lines.size(); ++i)
                    if (lines.at(i).startsWith(kind + '\t'))
                        return lines.takeAt(i);
            } while (output.wait(int(qMax<qint64>(1, 10000 - waited.elapsed()))));
            return QString();
        };

        // System file systems mounted meanwhile: in a folder of the test's, a tmpfs on a kernel
        // tree there (as in a chroot's /sys), and tmpfs in the system folders.
        run("mount -t mqueue mqueue " + queue);
        QCOMPARE(waitFor("DONE"), QString("DONE\t0\t"));
        // The order matters: the folder fs exists only once sysfs is mounted. A tmpfs may be a
        // drive elsewhere, so only its place inside a kernel tree keeps this one out.
        run("mount -t sysfs sysfs " + kernelTree + " && mount -t tmpfs tmpfs " + kernelTree + "/fs");
        QCOMPARE(waitFor("DONE"), QString("DONE\t0\t"));
        for (const char* folder : { "/run", "/dev/shm" }) {
            if (!QFileInfo(QLatin1String(folder)).isDir())
                continue;
            run(QStringLiteral("mount -t tmpfs tmpfs ") + QLatin1String(folder));
            QCOMPARE(waitFor("DONE"), QString("DONE\t0\t"));
        }

        QElapsedTimer clock;
        // The clock starts before the command is sent, so the time includes the mount itself and
        // the way through the pipes.
        clock.start();
        run("mount -t tmpfs -o size=1m tessary-drive " + drive);
        // The line is only looked for, not taken, because ADDED and DONE may come in either order.
        // The wait is longer than the allowed second, so an arrival after 1400 ms fails below with
        // its time.
        QTRY_VERIFY_WITH_TIMEOUT(lines.contains("ADDED\t" + drive), 5000);
        const qint64 arrival = clock.elapsed();
        // Taking this DONE out keeps it from being read as the answer to the umount.
        QCOMPARE(waitFor("DONE"), QString("DONE\t0\t"));

        clock.restart();
        run("umount " + drive);
        QTRY_VERIFY_WITH_TIMEOUT(lines.contains("REMOVED\t" + drive), 5000);
        const qint64 departure = clock.elapsed();
        QCOMPARE(waitFor("DONE"), QString("DONE\t0\t"));

        // Only the drive came and went.
        lines.removeAll("ADDED\t" + drive);
        lines.removeAll("REMOVED\t" + drive);
        // An ADDED line for the queue, the kernel tree or a system folder would still be in the
        // list and fail here.
        QCOMPARE(lines, QStringList());
        qInfo("The drive arrived after %lld ms and left after %lld ms", arrival, departure);
        QVERIFY2(arrival < 1000, qPrintable(QString::number(arrival)));
        QVERIFY2(departure < 1000, qPrintable(QString::number(departure)));

        // The end of its input is the probe's sign to finish. unshare turns into the probe by
        // exec, so the exit code is the probe's own.
        watcher.closeWriteChannel();
        QVERIFY(watcher.waitForFinished(10000));
        QCOMPARE(watcher.exitCode(), 0);
    }
};

TESSARY_TEST_MAIN(TestDrives, QCoreApplication)
#include "tst_drives.moc"
