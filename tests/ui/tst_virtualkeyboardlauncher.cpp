#include "ui/native/VirtualKeyboardLauncher.h"

#include "tests/common/TestEnvironment.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The on-screen keyboard of Qt's virtual keyboard module in a window laid out as the main
// window's: a text field and the program's own keyboard panel, which slides in when the
// launcher asks for it and the input method shows it.
class TestVirtualKeyboardLauncher : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<VirtualKeyboardLauncher> m_launcher;

    QQuickItem* keyboard() const { return m_view->rootObject()->findChild<QQuickItem*>(QStringLiteral("keyboard")); }

private slots:
    void initTestCase()
    {
        m_launcher = std::make_unique<VirtualKeyboardLauncher>();
        m_view = std::make_unique<QQuickView>();
        m_view->rootContext()->setContextProperty(QStringLiteral("launcher"), m_launcher.get());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(QUrl::fromLocalFile(QFINDTESTDATA("data/KeyboardWindow.qml")));
        QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors().first().toString()));
        m_view->resize(1280, 800);
        m_view->show();
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        QVERIFY(keyboard());
        auto* field = m_view->rootObject()->findChild<QQuickItem*>(QStringLiteral("field"));
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
    }

    void cleanupTestCase()
    {
        m_view.reset();
        m_launcher.reset();
    }

    void showsAndHides()
    {
        QQuickItem* panel = keyboard();
        QVERIFY(!m_launcher->isVisible());
        QCOMPARE(panel->y(), 800.0);

        QSignalSpy visible(m_launcher.get(), &VirtualKeyboardLauncher::visibleChanged);
        QSignalSpy requested(m_launcher.get(), &VirtualKeyboardLauncher::showRequested);
        m_launcher->show();
        QCOMPARE(requested.count(), 1);
        QTRY_VERIFY(m_launcher->isVisible());
        QVERIFY(visible.count() >= 1);
        QVERIFY(panel->property("active").toBool());
        QTRY_COMPARE(panel->y(), 800.0 - panel->height());
        QVERIFY(panel->height() > 0);

        visible.clear();
        m_launcher->hide();
        QTRY_VERIFY(!m_launcher->isVisible());
        QVERIFY(visible.count() >= 1);
        QTRY_COMPARE(panel->y(), 800.0);
        QVERIFY(!panel->property("forceToShow").toBool());

        // Again after a hide: the panel comes back.
        m_launcher->show();
        QTRY_VERIFY(m_launcher->isVisible());
        QTRY_COMPARE(panel->y(), 800.0 - panel->height());
        m_launcher->hide();
        QTRY_VERIFY(!m_launcher->isVisible());
    }
};

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    // As the program starts: the virtual keyboard is the input method.
    qputenv("QT_IM_MODULE", "qtvirtualkeyboard");
    QGuiApplication app(argc, argv);
    TestVirtualKeyboardLauncher test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_virtualkeyboardlauncher.moc"
