/*
 * Declares a proxy that watches a board list it does not own, with its own length and cancel
 * signals fed from that list.
 */
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QSortFilterProxyModel>

class HubBoardModelList;

// The board list ordered by position, the add-board tile (position -1) last.
class HubBoardSortProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int length READ length NOTIFY lengthChanged)

public:
    explicit HubBoardSortProxyModel(QObject* parent = nullptr);
    ~HubBoardSortProxyModel() override;

    void setSourceList(HubBoardModelList* list);
    int length() const;

signals:
    void lengthChanged();
    void cancelMove();

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // Becomes null when the list is destroyed first, which length and the destructor test for.
    QPointer<HubBoardModelList> m_source;
    QMetaObject::Connection m_lengthRelay;
    QMetaObject::Connection m_cancelRelay;
};
