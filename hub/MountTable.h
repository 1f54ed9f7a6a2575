#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One line of a mount table in the kernel's mountinfo form.
struct MountEntry
{
    int mountId = -1;
    int parentId = -1;
    // The folder of the mounted file system that appears at the mount point ("/" for a whole
    // file system, another folder for a bind mount).
    QString root;
    QString mountPoint;
    QString fileSystemType;
    QString source;
};

// Reads the mount tables of the kernel (/proc/self/mountinfo) and tells drives (the volumes a
// user keeps files on: disks, partitions, USB sticks, network shares, a tmpfs of one's own) from
// the kernel's and the system's own file systems.
class MountTable
{
public:
    static const QString selfMountInfo;

    // The entries of a mountinfo text, in its order. Lines that do not have the form (too few
    // fields, no separator, ids that are not numbers, a mount point that is not absolute) are
    // skipped. Fields are unescaped: the kernel writes a blank, a tab, a line break and a
    // backslash in a path as "\040", "\011", "\012" and "\134".
    static QList<MountEntry> parse(const QByteArray& text);
    // The whole file; empty when it cannot be read.
    static QByteArray read(const QString& path);
    // "\ooo" (three octal digits, at most 377) as that byte; anything else as it stands. Paths
    // are decoded as file names.
    static QString unescape(const QByteArray& field);

    // Whether the mount is a drive: not a kernel or system file system (proc, sysfs, devtmpfs,
    // overlay, squashfs, cgroup ...), and not mounted in a system folder (/proc, /sys, /dev, /run,
    // /var/run, /var/lock, /etc).
    static bool isDrive(const MountEntry& entry);
    // The mount points of the drives, in the table's order, each once. Only the last mount on a
    // mount point counts: it hides those before it. A mount inside one of the kernel's trees (a
    // tmpfs on a chroot's /sys, say) is no drive either.
    static QStringList drives(const QList<MountEntry>& entries);
    static QStringList drives(const QString& path) { return drives(parse(read(path))); }
};
