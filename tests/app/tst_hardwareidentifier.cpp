/*
 * Checks how a machine identifier is built from a disk serial, a network address or, failing both,
 * a random value, and how the serial is found. The disk cases build small imitations of the sysfs
 * block folder and the udev database below the test root and pass both paths in, so the outcome
 * does not depend on the real disks. The last two cases do run against the real machine, so they
 * check the form and stability of the values and not their content.
 */
#include "app/HardwareIdentifier.h"
#include "app/WindowsUtils.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Creates missing parent folders and replaces earlier contents. The file closes on return, so the
// data is on disk before the code under test reads it. A failed QVERIFY here leaves just this
// helper; the calling test goes on, though it is marked as failed.
void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A block device as sysfs shows it: physical ones have a device folder.
void addDisk(const QString& block, const QString& name, bool physical, const QByteArray& removable = "0\n")
{
    QDir().mkpath(block + "/" + name);
    if (physical)
        QDir().mkpath(block + "/" + name + "/device");
    writeFile(block + "/" + name + "/removable", removable);
    // The same device number for each disk: a udev record for one of these disks has to be named
    // b8:0.
    writeFile(block + "/" + name + "/dev", "8:0\n");
}

QString sha1(const QByteArray& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}

} // namespace

class TestHardwareIdentifier : public QObject
{
    Q_OBJECT

private:
    int m_case = 0;
    // Gives a new path per call but does not create the folder. Cases that pass it on unused
    // therefore also cover a udev folder that does not exist.
    QString freshFolder() { return TestEnvironment::instance().root() + "/sys-" + QString::number(++m_case); }

private slots:
    void digest_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("source");
        QTest::newRow("serial") << "H/" << "WD-WCC4N1234567";
        // The blanks must not be trimmed before hashing, or the identifier would change.
        QTest::newRow("blanks are hashed unchanged") << "H/" << "     ";
        QTest::newRow("address") << "M/" << "52:54:00:12:34:56";
        QTest::newRow("unicode") << "H/" << QString::fromUtf8("S\xc3\xa9rie");
    }
    void digest()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, source);
        const QString id = HardwareIdentifier::_digest(prefix, source);
        QCOMPARE(id, prefix + sha1(source.toUtf8()));
        // Two characters of prefix and 40 hex digits of SHA-1.
        QCOMPARE(id.size(), 42);
    }

    void sourcePreference_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("hashed");
        QTest::newRow("disk first") << "SER1" << "aa:bb" << "H/" << "SER1";
        // The choice depends on the serial being empty, not blank: a single space still wins over
        // the address.
        QTest::newRow("blank serial still counts") << " " << "aa:bb" << "H/" << " ";
        QTest::newRow("then the address") << "" << "aa:bb" << "M/" << "aa:bb";
    }
    void sourcePreference()
    {
        QFETCH(QString, serial);
        QFETCH(QString, address);
        QFETCH(QString, prefix);
        QFETCH(QString, hashed);
        QCOMPARE(HardwareIdentifier::_compute(serial, address), prefix + sha1(hashed.toUtf8()));
    }

    // Two calls must differ, so the random value is drawn anew in _compute. Keeping it stable is
    // left to GUID, which has to return the same text on a second call.
    void randomWhenNothingElse()
    {
        const QString a = HardwareIdentifier::_compute(QString(), QString());
        const QString b = HardwareIdentifier::_compute(QString(), QString());
        QVERIFY(a.startsWith("R/"));
        QCOMPARE(a.size(), 42);
        QVERIFY(a != b);
    }

    void firstPhysicalDisk()
    {
        const QString block = freshFolder() + "/block";
        const QString udev = freshFolder();
        addDisk(block, "loop0", false);
        addDisk(block, "sda", true);
        addDisk(block, "sdb", true);
        writeFile(block + "/sda/device/serial", "DISK-A\n");
        writeFile(block + "/sdb/device/serial", "DISK-B\n");
        // loop0 has no device folder and is passed over, sda comes before sdb, and the line break
        // after the serial is removed.
        QCOMPARE(HardwareIdentifier::_getDiskSerial(block, udev), QString("DISK-A"));
    }

    void removableAndVirtualDisksSkipped()
    {
        const QString block = freshFolder() + "/block";
        addDisk(block, "loop0", false);
        // A removable flag of 1 rules this disk out although it has a serial, so the search must
        // move on to vda.
        addDisk(block, "sda", true, "1\n");
        addDisk(block, "vda", true);
        writeFile(block + "/sda/device/serial", "USB-STICK");
        // This serial lies directly in the disk's folder and not below device, so both places have
        // to be looked at.
        writeFile(block + "/vda/serial", "VIRTIO-1");
        QCOMPARE(HardwareIdentifier::_getDiskSerial(block, freshFolder()), QString("VIRTIO-1"));
    }

    void serialFromUdevDatabase()
    {
        const QString block = freshFolder() + "/block";
        const QString udev = freshFolder();
        addDisk(block, "sda", true);
        // The file name comes from the disk's dev entry, 8:0. ID_SERIAL_SHORT must win over the
        // longer ID_SERIAL that precedes it, and its trailing blank is kept, unlike the line break
        // of a sysfs file.
        writeFile(udev + "/b8:0", "S:disk/by-id/ata-X\nE:ID_SERIAL=Maker_X_123\nE:ID_SERIAL_SHORT=123 \nE:ID_BUS=ata\n");
        QCOMPARE(HardwareIdentifier::_getDiskSerial(block, udev), QString("123 "));
    }

    void serialFromVpdPage()
    {
        const QString block = freshFolder() + "/block";
        addDisk(block, "sda", true);
        // The explicit length is needed because the header contains zero bytes; without it the
        // array would end at the first one and be empty. The four header bytes must not show up in
        // the serial.
        writeFile(block + "/sda/device/vpd_pg80", QByteArray("\x00\x80\x00\x06", 4) + "ABC123");
        QCOMPARE(HardwareIdentifier::_getDiskSerial(block, freshFolder()), QString("ABC123"));
    }

    void firstDiskWithoutSerialGivesNone()
    {
        const QString block = freshFolder() + "/block";
        addDisk(block, "sda", true);
        addDisk(block, "sdb", true);
        writeFile(block + "/sdb/device/serial", "DISK-B");
        // The search stops at the first suitable disk even if it has no serial. Going on to sdb
        // would tie the identifier to a different disk.
        QCOMPARE(HardwareIdentifier::_getDiskSerial(block, freshFolder()), QString());
        QCOMPARE(HardwareIdentifier::_getDiskSerial(freshFolder() + "/missing", freshFolder()), QString());
    }

    void guidIsStableAndUpperCase()
    {
        const QString first = HardwareIdentifier::instance().GUID();
        // The prefix depends on what the machine offers, so all three are accepted. The digits are
        // upper case here, while _digest gives lower case.
        QVERIFY(QRegularExpression("^[HMR]/[0-9A-F]{40}$").match(first).hasMatch());
        QCOMPARE(HardwareIdentifier::instance().GUID(), first);
    }

    void userSid()
    {
        const QString sid = WindowsUtils::currentUserSid();
        QVERIFY(QRegularExpression("^S-1-5-21-\\d+-\\d+-\\d+-\\d+$").match(sid).hasMatch());
        QCOMPARE(WindowsUtils::currentUserSid(), sid);
        // The same machine text and number must give the same result, and changing either one must
        // change it.
        QCOMPARE(WindowsUtils::_sidFor("machine-a", 0), WindowsUtils::_sidFor("machine-a", 0));
        QVERIFY(WindowsUtils::_sidFor("machine-a", 0) != WindowsUtils::_sidFor("machine-b", 0));
        QVERIFY(WindowsUtils::_sidFor("machine-a", 0) != WindowsUtils::_sidFor("machine-a", 1));
    }
};

TESSARY_TEST_MAIN(TestHardwareIdentifier, QCoreApplication)
#include "tst_hardwareidentifier.moc"
