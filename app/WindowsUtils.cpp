#include "app/WindowsUtils.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace {

QByteArray machineId()
{
    for (const char* path : { "/etc/machine-id", "/var/lib/dbus/machine-id" }) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readAll().trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    return QByteArray();
}

} // namespace

QString WindowsUtils::_sidFor(const QByteArray& machine, uint userId)
{
    // A local account's identifier names the machine, then the account.
    const QByteArray digest = QCryptographicHash::hash(machine, QCryptographicHash::Sha1);
    auto part = [&digest](int offset) {
        return (uint(uchar(digest.at(offset))) << 24) | (uint(uchar(digest.at(offset + 1))) << 16)
               | (uint(uchar(digest.at(offset + 2))) << 8) | uint(uchar(digest.at(offset + 3)));
    };
    return QStringLiteral("S-1-5-21-%1-%2-%3-%4").arg(part(0)).arg(part(4)).arg(part(8)).arg(userId + 1000);
}

QString WindowsUtils::currentUserSid()
{
    const uid_t uid = ::getuid();
    const passwd* account = ::getpwuid(uid);
    if (!account) {
        std::printf("Error getting username: %u\n", unsigned(uid));
        return QString();
    }
    std::printf("\nUsername acquired: %s\n", account->pw_name);
    QByteArray machine = machineId();
    if (machine.isEmpty()) {
        // Without a machine id the host name still tells this machine's accounts apart.
        char host[256] = {};
        ::gethostname(host, sizeof(host) - 1);
        machine = host;
    }
    const QString sid = _sidFor(machine, uint(uid));
    std::printf("SID %s for %s in %s domain.\n", sid.toLatin1().constData(), account->pw_name, "local");
    std::fflush(stdout);
    return sid;
}
