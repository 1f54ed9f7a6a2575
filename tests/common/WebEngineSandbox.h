#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// The web engine's sandbox as the tests meet it. Chromium refuses to start as root with its
// sandbox on, and a machine that gives it no namespaces leaves it none: either way the engine
// does not start at the first page and takes its process with it (the program, or the test that
// shows pages itself), which a test would otherwise report as a page that never showed.
namespace WebEngineSandbox {

// The environment value under which the engine runs without its sandbox.
extern const char* const kSwitch;

// As root, the engine's sandbox off in the environment, as scripts/lib/environment.sh does for
// root and the benchmarks' driver for the programs it starts; anything else is left as it is.
void allowRoot(QProcessEnvironment* environment);
// The same for this process, before its engine starts.
void allowRootHere();

// Why the engine did not start, from its own lines in a process's output, with the line itself;
// empty when it says nothing of the kind.
QString startFailure(const QByteArray& output);

} // namespace WebEngineSandbox
