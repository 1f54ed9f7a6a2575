#pragma once

#include <QString>

// A stable identifier of this machine, computed once per process without storing anything:
// "H/" + SHA-1 of the first physical disk's serial number, else "M/" + SHA-1 of the first
// non-loopback hardware address, else "R/" + SHA-1 of a random UUID; upper case, 42 characters.
class HardwareIdentifier
{
public:
    // Process-wide: the identifier is computed once and must read the same everywhere in a run.
    static HardwareIdentifier& instance();

    QString GUID();

    // prefix + SHA-1 hex digest of the UTF-8 bytes of source (lower case; GUID upper-cases it).
    static QString _digest(const QString& prefix, const QString& source);

    // Serial number of the first physical disk below a sysfs block folder ("/sys/block"), with
    // the udev database folder ("/run/udev/data") as the second source; empty when none.
    static QString _getDiskSerial(const QString& sysBlockFolder, const QString& udevDataFolder);

    // Hardware address text of the first non-loopback interface that has one.
    static QString _getHardwareAddress();

    // The identifier from the sources, in order of preference.
    static QString _compute(const QString& diskSerial, const QString& hardwareAddress);

private:
    HardwareIdentifier() = default;

    QString m_guid;
};
