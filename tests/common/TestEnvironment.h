#pragma once

#include <QString>
#include <QTemporaryDir>

// Gives a test process a private world: a temporary data root (TESSARY_DATA_ROOT), private
// XDG folders and a private home, so that nothing a test writes touches the user's own files. Create it before the
// application object (see TESSARY_TEST_MAIN) so that every standard path sees it.
class TestEnvironment
{
public:
    TestEnvironment();

    static TestEnvironment& instance();

    QString root() const { return m_dir.path(); }
    QString dataRoot() const;
    // "<data root>/BrindlewickTechnologiesLtd/TessaryWorkspace"
    QString dataFolder() const;
    QString cacheHome() const;

private:
    QTemporaryDir m_dir;
};

// The build folder and the checkout of the running test or benchmark, found from the program's own
// place: the nearest folder above it that holds CMakeCache.txt, and the source folder that cache
// names. Nothing absolute is compiled in, so a build in another clone compiles the same objects.
// TESSARY_BUILD_TREE and TESSARY_SOURCE_TREE override them.
QString buildTree();
QString sourceTree();

// Reads a whole file; empty when it cannot be read.
QByteArray readWholeFile(const QString& path);

// Runs the deletions that deleteLater() has posted so far.
void flushDeletions();

// QTEST_MAIN with the private environment in place before the application object exists.
#define TESSARY_TEST_MAIN(TestObject, ApplicationType)                                                                 \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        TestEnvironment::instance();                                                                                   \
        ApplicationType app(argc, argv);                                                                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
