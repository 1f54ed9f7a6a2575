#pragma once

#include "canvas/models/HubBoardModel.h"
#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/records/HubInfo.h"

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

class HubBoardSortProxyModel;

// The boards of one workspace as a list model. Row 0 is the add-board tile (position -1); rows
// 1..n are the boards in the order they were added. While the user drags a board a placeholder
// copy stands in the list next to it. The list owns copies of the boards it is given.
class HubBoardModelList : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int length READ length NOTIFY lengthChanged)

public:
    enum Roles {
        UuidRole = Qt::UserRole + 1, // 257
        NameRole,
        DescriptionRole,
        ThumbsnailRole,
        IsActiveRole,
        PositionRole, // 262
        PresencesToQmlRole,
        IsPlaceholderRole,
    };

    static const QString addBoardUuid;    // "ADD_BOARD_FAKE_MODEL"
    static const QString placeholderUuid; // "PLACEHOLDER_FAKE_MODEL"

    explicit HubBoardModelList(QObject* parent = nullptr);
    ~HubBoardModelList() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;
    int length() const { return rowCount(); }

    // Stores a copy of the board; a board the list holds already keeps its row and shows the
    // new copy.
    bool addBoard(const HubBoardModel* board, bool sort, bool cancelMove);
    // removedPosition: the position the board had, -1 when the list does not hold it.
    bool removeBoard(const QString& boardId, int& removedPosition);
    bool removeBoardModel(const HubBoardModel* board, bool cancelMove);
    void setBoards(const QMap<QString, HubBoardModel*>& boards);
    // Replaces a board's object by a copy of the new data; without a local thumbnail in the data
    // the board keeps its own.
    bool updateBoardData(const HubBoardModel* board);
    // Moves a board and shifts those in between; active follows the board it named.
    void changeBoardPosition(const QString& boardId, int position, int& active);
    void updateBoardsOrder(const QList<Plovant::HubBoardInfo>& boards);
    void movingBoard(const QString& boardId, bool moving);
    void changeBoardName(const QString& boardId, const QString& name);
    void setBoardThumbsnailLocalPath(const QString& boardId, const QString& filePath);
    void updateBoardPresences(const QString& boardId, const QList<Plovant::HubInfo>& hubs);
    void removePresence(const QString& boardId, const QString& hubId);

    const QMap<QString, HubBoardModel*>& boards() const { return m_boards; }
    HubBoardModel* boardById(const QString& id) const;
    HubBoardModel* boardByName(const QString& name) const;
    HubBoardModel* boardAtPosition(int position) const;
    int numberOfBoards() const { return m_boards.size(); }
    void setSortProxy(HubBoardSortProxyModel* proxy);

signals:
    void lengthChanged();
    void cancelMove();

private:
    int _rowOf(const QString& uuid) const;
    const HubBoardModel* _boardAtRow(int row) const;
    void _allChanged(const QVector<int>& roles);
    void _boardChanged(const QString& uuid, const QVector<int>& roles);
    void _sort();

    // Board uuid -> the list's own copy, ordered by uuid.
    QMap<QString, HubBoardModel*> m_boards;
    // Row r (r >= 1) shows m_rows[r - 1].
    QStringList m_rows;
    QPointer<HubBoardSortProxyModel> m_sortProxy;
    HubBoardModel m_addBoardModel;
    HubBoardModel m_placeholderModel;
};
