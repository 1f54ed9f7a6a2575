#pragma once

#include <QObject>

// Shows and hides the on-screen keyboard for the text tools. The keyboard is the one of Qt's
// virtual keyboard module, which the program selects as its input method (QT_IM_MODULE
// "qtvirtualkeyboard") and whose panel the main window holds: the launcher asks the application's
// input method for it and tells the main window, which slides its panel in (showRequested). Where
// the input method has no panel, show() logs that the keyboard is not available. GUI thread only.
class VirtualKeyboardLauncher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)

public:
    explicit VirtualKeyboardLauncher(QObject* parent = nullptr);

    bool isVisible() const;

    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();

signals:
    void visibleChanged();
    // For the window that holds the keyboard's panel: bring it in even if it is waiting out of
    // sight.
    void showRequested();
};
