#include "hub/MountTable.h"

#include <QFile>
#include <QHash>
#include <QSet>

const QString MountTable::selfMountInfo = QStringLiteral("/proc/self/mountinfo");

namespace {

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// File systems of the kernel and of the system's own plumbing; a fuse file system is named
// "fuse.<helper>".
const QSet<QString>& systemFileSystems()
{
    static const QSet<QString> types {
        QStringLiteral("autofs"),     QStringLiteral("binfmt_misc"),     QStringLiteral("bpf"),
        QStringLiteral("cgroup"),     QStringLiteral("cgroup2"),         QStringLiteral("configfs"),
        QStringLiteral("debugfs"),    QStringLiteral("devpts"),          QStringLiteral("devtmpfs"),
        QStringLiteral("efivarfs"),   QStringLiteral("fusectl"),         QStringLiteral("hugetlbfs"),
        QStringLiteral("mqueue"),     QStringLiteral("nfsd"),            QStringLiteral("nsfs"),
        QStringLiteral("overlay"),    QStringLiteral("proc"),            QStringLiteral("pstore"),
        QStringLiteral("ramfs"),      QStringLiteral("rootfs"),          QStringLiteral("rpc_pipefs"),
        QStringLiteral("securityfs"), QStringLiteral("selinuxfs"),       QStringLiteral("squashfs"),
        QStringLiteral("sysfs"),      QStringLiteral("tracefs"),         QStringLiteral("fuse.lxcfs"),
        QStringLiteral("fuse.portal"), QStringLiteral("fuse.gvfsd-fuse"),
    };
    return types;
}

// The kernel's own trees: nothing mounted inside one is a drive. (Not overlay or squashfs, which
// hold a container's or a snap's files and may have drives mounted on them, nor autofs, which
// mounts real shares inside itself.)
const QSet<QString>& kernelTrees()
{
    static const QSet<QString> types {
        QStringLiteral("binfmt_misc"), QStringLiteral("bpf"),        QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"),     QStringLiteral("configfs"),   QStringLiteral("debugfs"),
        QStringLiteral("devpts"),      QStringLiteral("devtmpfs"),   QStringLiteral("efivarfs"),
        QStringLiteral("fusectl"),     QStringLiteral("hugetlbfs"),  QStringLiteral("mqueue"),
        QStringLiteral("nfsd"),        QStringLiteral("nsfs"),       QStringLiteral("proc"),
        QStringLiteral("pstore"),      QStringLiteral("rpc_pipefs"), QStringLiteral("securityfs"),
        QStringLiteral("selinuxfs"),   QStringLiteral("sysfs"),      QStringLiteral("tracefs"),
    };
    return types;
}

bool isUnder(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QString MountTable::unescape(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size() && field.at(i + 1) >= '0' && field.at(i + 1) <= '3'
            && isOctal(field.at(i + 2)) && isOctal(field.at(i + 3))) {
            bytes.append(char(((field.at(i + 1) - '0') << 6) | ((field.at(i + 2) - '0') << 3) | (field.at(i + 3) - '0')));
            i += 3;
        } else {
            bytes.append(c);
        }
    }
    return QFile::decodeName(bytes);
}

QList<MountEntry> MountTable::parse(const QByteArray& text)
{
    QList<MountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id, parent, device, root, mount point, options, [optional fields], "-", type, source, ...
        const int separator = fields.indexOf(QByteArray("-"), 6);
        if (fields.size() < 9 || separator < 0 || separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        bool idOk = false;
        bool parentOk = false;
        entry.mountId = fields.at(0).toInt(&idOk);
        entry.parentId = fields.at(1).toInt(&parentOk);
        entry.root = unescape(fields.at(3));
        entry.mountPoint = unescape(fields.at(4));
        entry.fileSystemType = unescape(fields.at(separator + 1));
        entry.source = unescape(fields.at(separator + 2));
        if (!idOk || !parentOk || !entry.mountPoint.startsWith(QLatin1Char('/')) || entry.fileSystemType.isEmpty())
            continue;
        entries.append(entry);
    }
    return entries;
}

QByteArray MountTable::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // The kernel's tables have no size: read until the end.
    return file.readAll();
}

bool MountTable::isDrive(const MountEntry& entry)
{
    if (systemFileSystems().contains(entry.fileSystemType))
        return false;
    for (const char* folder : { "/proc", "/sys", "/dev", "/run", "/var/run", "/var/lock", "/etc" })
        if (isUnder(entry.mountPoint, QLatin1String(folder)))
            return false;
    return true;
}

QStringList MountTable::drives(const QList<MountEntry>& entries)
{
    // The last mount on each mount point, and the order in which the mount points first appear.
    QHash<QString, int> topmost;
    QHash<int, int> byId;
    QStringList order;
    for (int i = 0; i < entries.size(); ++i) {
        if (!topmost.contains(entries.at(i).mountPoint))
            order.append(entries.at(i).mountPoint);
        topmost.insert(entries.at(i).mountPoint, i);
        byId.insert(entries.at(i).mountId, i);
    }
    // Whether the mount lies inside one of the kernel's trees (a chroot's /sys, say).
    const auto insideKernelTree = [&](const MountEntry& entry) {
        int parent = entry.parentId;
        // At most one step per entry: a table whose parents form a loop ends here too.
        for (int steps = 0; steps < entries.size() && byId.contains(parent); ++steps) {
            const MountEntry& above = entries.at(byId.value(parent));
            if (kernelTrees().contains(above.fileSystemType))
                return true;
            parent = above.parentId;
        }
        return false;
    };
    QStringList drives;
    for (const QString& mountPoint : qAsConst(order)) {
        const MountEntry& entry = entries.at(topmost.value(mountPoint));
        if (isDrive(entry) && !insideKernelTree(entry))
            drives.append(mountPoint);
    }
    return drives;
}
