/*
 * Turns the web engine's sandbox off through an environment variable when the user is root, and
 * explains failed starts. allowRoot() edits the environment meant for a child process and
 * allowRootHere() that of this one. startFailure() searches a process's output for known engine
 * messages.
 */
#include "tests/common/WebEngineSandbox.h"

#include <QList>

#include <unistd.h>

namespace WebEngineSandbox {

const char* const kSwitch = "QTWEBENGINE_DISABLE_SANDBOX";

void allowRoot(QProcessEnvironment* environment)
{
    // A value already present is kept, whatever it is, so a caller's own choice wins. A null
    // environment is ignored.
    if (environment && ::getuid() == 0 && !environment->contains(QLatin1String(kSwitch)))
        environment->insert(QLatin1String(kSwitch), QStringLiteral("1"));
}

void allowRootHere()
{
    if (::getuid() == 0 && !qEnvironmentVariableIsSet(kSwitch))
        qputenv(kSwitch, "1");
}

QString startFailure(const QByteArray& output)
{
    struct Cause
    {
        const char* line;
        const char* reason;
    };
    static const QList<Cause> causes {
        { "Running as root without --no-sandbox is not supported",
          "the web engine did not start: it refuses to run as root with its sandbox on (QTWEBENGINE_DISABLE_SANDBOX=1 turns it "
          "off, as scripts/test does for root)" },
        { "No usable sandbox!",
          "the web engine did not start: this machine gives it no usable sandbox (no user namespaces and no setuid helper); "
          "QTWEBENGINE_DISABLE_SANDBOX=1 runs it without one" },
        { "Failed to move to new namespace",
          "the web engine did not start: it could not make the namespaces of its sandbox; QTWEBENGINE_DISABLE_SANDBOX=1 runs it "
          "without one" },
    };
    // The order of the list decides, not that of the output: the first cause found anywhere is
    // reported.
    for (const Cause& cause : causes) {
        const int at = output.indexOf(cause.line);
        if (at < 0)
            continue;
        // Cuts out the whole line around the match. Without an earlier newline lastIndexOf() gives
        // -1, so start is 0; without a later one the rest is taken.
        const int start = output.lastIndexOf('\n', at) + 1;
        const int end = output.indexOf('\n', at);
        return QString::fromLatin1(cause.reason) + QStringLiteral(". The engine said: ")
            + QString::fromUtf8(output.mid(start, end < 0 ? -1 : end - start)).trimmed();
    }
    return QString();
}

} // namespace WebEngineSandbox
