#pragma once

#include "hub/TemporaryFolder.h"

#include <QObject>
#include <QString>

#include <QList>

#include <atomic>
#include <functional>
#include <memory>

namespace Plovant {
class PlovantAPI;
} // namespace Plovant

// Sends the user's feedback to the cloud service, with the log package when asked, and tells
// whether a feedback is on its way (submittingFeedback). GUI thread only. The hub controller
// holds it: its property submittingFeedback reads and writes this one's, and it connects
// feedbackOk, feedbackError and submittingFeedbackChanged to its own signals of those names.
//
// Without any log file no package and no file part go. A request that cannot be made ends at
// once with feedbackError(0). The package is removed once its request has answered.
//
// The log package is made on a worker of Qt's global thread pool (however large the logs, the GUI
// thread does not wait for them); the request leaves once it is ready. Going away while a package
// is being made stops it and leaves no file behind.
class FeedbackSender : public QObject
{
    Q_OBJECT

public:
    // dataFolder: the log files' folder; temporaryFolder: the private temporary folder, where the
    // package is written. The client is not owned.
    FeedbackSender(Plovant::PlovantAPI* api, const QString& dataFolder, const QString& temporaryFolder,
                   QObject* parent = nullptr);
    ~FeedbackSender() override;

    // Writes the log package and gives its path, "" for none; a LogCollector over the two folders
    // unless replaced. Called on a worker thread.
    using PackageSource = std::function<QString()>;
    void setPackageSource(PackageSource source) { m_packageSource = std::move(source); }

    void submitFeedback(const QString& firstName, const QString& lastName, const QString& email, const QString& comments,
                        bool collectLogs = false);

    // True while a feedback request has not answered.
    bool submittingFeedback() const { return m_submittingFeedback; }
    void setSubmittingFeedback(bool submitting);

signals:
    void feedbackOk();
    void feedbackError(int code);
    void submittingFeedbackChanged();

private:
    struct PackageRun;
    struct Form
    {
        QString firstName;
        QString lastName;
        QString email;
        QString comments;
    };
    // Sends the request, with the package when there is one.
    void _send(const Form& form, const QString& package);
    // One request has answered, with its package (or "").
    void _answered(const QString& package);

    Plovant::PlovantAPI* m_api;
    QString m_dataFolder;
    TemporaryFolder m_temporary;
    PackageSource m_packageSource;
    bool m_submittingFeedback = false;
    // Requests that have not answered.
    int m_pending = 0;
    // Set when the sender goes: a package under way stops.
    std::shared_ptr<std::atomic_bool> m_stopping;
    // Packages being made, each until its request has left.
    QList<std::shared_ptr<PackageRun>> m_runs;
};
