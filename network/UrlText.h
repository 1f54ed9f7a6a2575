#pragma once

#include <QString>
#include <QUrl>

// A URL as the log shows it: without its query and fragment, which may hold signatures or
// tokens, and without user information.
QString loggedUrl(const QUrl& url);

// The text (an error text of Qt's, which names the URL it was about) with every spelling of
// the URL replaced by its logged form.
QString withoutQueries(const QString& text, const QUrl& url);
