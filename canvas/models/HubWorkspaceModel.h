#pragma once

#include "canvas/models/HubBoardModel.h"
#include "canvas/models/HubBoardModelList.h"
#include "canvas/models/HubBoardSortProxyModel.h"
#include "canvas/models/HubPresence.h"
#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/records/HubInfo.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// One workspace for QML, the hub controller and the canvas manager: its descriptive values, the
// hubs present in it (its own copies), its boards (an owned list with a proxy sorted by
// position) and the 1-based number of its active board (-1: none chosen).
class HubWorkspaceModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY uuidChanged)
    Q_PROPERTY(bool draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QString tittle READ tittle WRITE setTittle NOTIFY tittleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(qint64 creationTs READ creationTs WRITE setCreationTs NOTIFY creationTsChanged)
    Q_PROPERTY(qint64 lastModificationTs READ lastModificationTs WRITE setLastModificationTs NOTIFY lastModificationTsChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(QString ownerId READ ownerId WRITE setOwnerId NOTIFY ownerIdChanged)
    Q_PROPERTY(QString ownerName READ ownerName WRITE setOwnerName NOTIFY ownerNameChanged)
    Q_PROPERTY(QString ownerUserId READ ownerUserId WRITE setOwnerUserId NOTIFY ownerUserIdChanged)
    Q_PROPERTY(PresencesMap presences READ presences WRITE setPresences NOTIFY presencesChanged)
    Q_PROPERTY(QVariantList presencesToQml READ presencesToQml NOTIFY presencesChanged)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
    Q_PROPERTY(HubBoardModel* activeBoard READ activeBoard NOTIFY activeBoardNumberChanged)
    Q_PROPERTY(int activeBoardNumber READ activeBoardNumber WRITE setActiveBoardNumber NOTIFY activeBoardNumberChanged)
    Q_PROPERTY(HubBoardSortProxyModel* boards READ boards NOTIFY boardsChanged)
    Q_PROPERTY(int numberOfBoards READ numberOfBoards NOTIFY numberOfBoardsChanged)

public:
    explicit HubWorkspaceModel(QObject* parent = nullptr);
    HubWorkspaceModel(const HubWorkspaceModel& other, QObject* parent = nullptr);
    ~HubWorkspaceModel() override;

    QString uuid() const { return m_uuid; }
    void setUuid(const QString& value);
    bool draft() const { return m_draft; }
    void setDraft(bool value);
    QString tittle() const { return m_tittle; }
    void setTittle(const QString& value);
    QString description() const { return m_description; }
    void setDescription(const QString& value);
    qint64 creationTs() const { return m_creationTs; }
    void setCreationTs(qint64 value);
    qint64 lastModificationTs() const { return m_lastModificationTs; }
    void setLastModificationTs(qint64 value);
    int width() const { return m_width; }
    void setWidth(int value);
    int height() const { return m_height; }
    void setHeight(int value);
    QString ownerId() const { return m_ownerId; }
    void setOwnerId(const QString& value);
    QString ownerName() const { return m_ownerName; }
    void setOwnerName(const QString& value);
    QString ownerUserId() const { return m_ownerUserId; }
    void setOwnerUserId(const QString& value);
    bool isOpen() const { return m_isOpen; }
    void setIsOpen(bool value);
    int activeBoardNumber() const { return m_activeBoardNumber; }
    void setActiveBoardNumber(int value);

    PresencesMap presences() const { return m_presences; }
    // Stores copies of the given presences (the caller keeps its own objects) and releases the
    // ones held before.
    void setPresences(const PresencesMap& presences);
    QVariantList presencesToQml() const { return presences::toQml(m_presences); }

    // The board at activeBoardNumber; null, with a warning, when there is none.
    HubBoardModel* activeBoard() const;
    HubBoardSortProxyModel* boards() const { return m_sortProxy.get(); }
    HubBoardModelList* boardList() const { return m_boardList.get(); }
    int numberOfBoards() const;

    Q_INVOKABLE QVariant getBoardByIndex(int index) const;
    Q_INVOKABLE QVariant getBoardById(const QString& boardId) const;
    Q_INVOKABLE QVariant getBoardByName(const QString& name) const;
    Q_INVOKABLE QStringList boardNames() const;
    Q_INVOKABLE void setBoardThumbsnailLocalPath(const QString& boardId, const QString& filePath);
    Q_INVOKABLE QStringList thumbsnailsPaths() const;
    Q_INVOKABLE bool existsBoardByName(const QString& boardName) const;
    // Whether the workspace holds the board; unlike getBoardById, an absent board is no fault.
    Q_INVOKABLE bool hasBoard(const QString& boardId) const;
    Q_INVOKABLE void movingBoard(const QString& boardId, bool moving);
    Q_INVOKABLE void changeBoardPosition(const QString& boardId, int position);

    void updateFrom(const HubWorkspaceModel& other);
    void updateFromInfo(const HubWorkspaceModel& other);
    void addBoard(const HubBoardModel* board);
    void removeBoard(const QString& boardId);
    void updateBoard(const HubBoardModel* board);
    void changeBoardName(const QString& boardId, const QString& name);
    void updateBoardPresences(const QString& boardId, const QList<Plovant::HubInfo>& hubs);
    void updatePresence(const QString& hubId, const HubPresence& presence);
    bool removePresence(const QString& hubId);
    // A hub has left the board.
    void setHubActiveBoard(const QString& boardId, const QString& hubId);
    void updateBoardsOrder(const QList<Plovant::HubBoardInfo>& boards);
    // Sets each known hub's active board from the boards of list it is seen on; with pickActive
    // the workspace's active board becomes the last such board, or board 1.
    void syncPresencesFromBoards(const HubBoardModelList& list, bool pickActive);

signals:
    void uuidChanged();
    void draftChanged();
    void tittleChanged();
    void descriptionChanged();
    void creationTsChanged();
    void lastModificationTsChanged();
    void widthChanged();
    void heightChanged();
    void ownerIdChanged();
    void ownerNameChanged();
    void ownerUserIdChanged();
    void presencesChanged();
    void isOpenChanged();
    void activeBoardChanged();
    void activeBoardNumberChanged();
    void boardsChanged();
    void numberOfBoardsChanged();

private:
    void _attachProxy();
    // The values of other that differ, each with its signal; isOpen only when asked.
    void _takeValues(const HubWorkspaceModel& other, bool withIsOpen);
    void _takePresences(const HubWorkspaceModel& other);

    QString m_uuid;
    bool m_draft = true;
    QString m_tittle;
    QString m_description;
    qint64 m_creationTs = 0;
    qint64 m_lastModificationTs = 0;
    int m_width = 0;
    int m_height = 0;
    QString m_ownerId;
    QString m_ownerName;
    QString m_ownerUserId;
    PresencesMap m_presences;
    bool m_isOpen = false;
    int m_activeBoardNumber = -1;
    // The sort proxy goes before the list it reads.
    std::unique_ptr<HubBoardModelList> m_boardList;
    std::unique_ptr<HubBoardSortProxyModel> m_sortProxy;
};
