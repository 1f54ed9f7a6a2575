#include "app/HardwareIdentifier.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QUuid>

namespace {

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(4096);
}

// A disk is physical when it has a device behind it (not loop, ram, zram or device-mapper) and
// cannot be removed.
bool isPhysicalDisk(const QDir& disk)
{
    if (!QFileInfo(disk.filePath(QStringLiteral("device"))).exists())
        return false;
    const QByteArray removable = readSmallFile(disk.filePath(QStringLiteral("removable"))).trimmed();
    return removable != "1";
}

QString serialFromUdev(const QString& udevDataFolder, const QByteArray& majorMinor)
{
    const QByteArray data = readSmallFile(udevDataFolder + QStringLiteral("/b") + QString::fromLatin1(majorMinor));
    for (const QByteArray& line : data.split('\n')) {
        if (line.startsWith("E:ID_SERIAL_SHORT="))
            return QString::fromUtf8(line.mid(int(sizeof("E:ID_SERIAL_SHORT=")) - 1));
    }
    return QString();
}

// Unit serial number page (0x80) of a SCSI device: a 4-byte header, then the serial.
QString serialFromVpdPage(const QByteArray& page)
{
    if (page.size() <= 4)
        return QString();
    const int length = (uchar(page.at(2)) << 8) | uchar(page.at(3));
    return QString::fromLatin1(page.mid(4, length));
}

} // namespace

HardwareIdentifier& HardwareIdentifier::instance()
{
    static HardwareIdentifier identifier;
    return identifier;
}

QString HardwareIdentifier::GUID()
{
    if (m_guid.isEmpty())
        m_guid = _compute(_getDiskSerial(QStringLiteral("/sys/block"), QStringLiteral("/run/udev/data")),
                          _getHardwareAddress()).toUpper();
    return m_guid;
}

QString HardwareIdentifier::_digest(const QString& prefix, const QString& source)
{
    return prefix + QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString HardwareIdentifier::_compute(const QString& diskSerial, const QString& hardwareAddress)
{
    if (!diskSerial.isEmpty())
        return _digest(QStringLiteral("H/"), diskSerial);
    if (!hardwareAddress.isEmpty())
        return _digest(QStringLiteral("M/"), hardwareAddress);
    return _digest(QStringLiteral("R/"), QUuid::createUuid().toString());
}

QString HardwareIdentifier::_getDiskSerial(const QString& sysBlockFolder, const QString& udevDataFolder)
{
    const QDir block(sysBlockFolder);
    const QStringList names = block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QDir disk(block.filePath(name));
        if (!isPhysicalDisk(disk))
            continue;
        // Only the first physical disk counts; without a serial the next source is used.
        QString serial = QString::fromUtf8(readSmallFile(disk.filePath(QStringLiteral("device/serial")))).remove(QLatin1Char('\n'));
        if (serial.isEmpty())
            serial = QString::fromUtf8(readSmallFile(disk.filePath(QStringLiteral("serial")))).remove(QLatin1Char('\n'));
        if (serial.isEmpty())
            serial = serialFromUdev(udevDataFolder, readSmallFile(disk.filePath(QStringLiteral("dev"))).trimmed());
        if (serial.isEmpty())
            serial = serialFromVpdPage(readSmallFile(disk.filePath(QStringLiteral("device/vpd_pg80"))));
        return serial;
    }
    return QString();
}

QString HardwareIdentifier::_getHardwareAddress()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& networkInterface : interfaces) {
        if (networkInterface.flags() & QNetworkInterface::IsLoopBack)
            continue;
        const QString address = networkInterface.hardwareAddress();
        if (!address.isEmpty())
            return address;
    }
    return QString();
}
