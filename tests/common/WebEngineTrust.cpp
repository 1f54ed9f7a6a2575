/*
 * Creates an NSS certificate database under a home folder and adds the test CA to it with
 * certutil, so that the web engine accepts certificates the CA signed.
 */
#include "tests/common/WebEngineTrust.h"

#include "tests/common/CloudStandIn.h"

#include <QDir>
#include <QProcess>

bool trustTestAuthorityInWebEngine()
{
    // homePath() follows HOME, so a private HOME must be set before this call.
    return trustTestAuthorityInWebEngine(QDir::homePath());
}

bool trustTestAuthorityInWebEngine(const QString& homeFolder)
{
    const QString database = homeFolder + QStringLiteral("/.pki/nssdb");
    if (!QDir().mkpath(database))
        return false;
    // The sql: prefix selects NSS's SQLite database format.
    const QString target = QStringLiteral("sql:") + database;
    QProcess create;
    create.start(QStringLiteral("certutil"), { QStringLiteral("-N"), QStringLiteral("-d"), target, QStringLiteral("--empty-password") });
    if (!create.waitForFinished(30000) || create.exitCode() != 0)
        return false;
    QProcess add;
    // "C,," trusts the CA for TLS servers only; the email and code signing fields stay empty.
    add.start(QStringLiteral("certutil"), { QStringLiteral("-A"), QStringLiteral("-d"), target, QStringLiteral("-n"),
                                            QStringLiteral("Tessary test CA"), QStringLiteral("-t"), QStringLiteral("C,,"),
                                            QStringLiteral("-i"), CloudStandIn::caCertificateFile() });
    return add.waitForFinished(30000) && add.exitCode() == 0;
}
