#include "NetworkAPIResponse.h"

NetworkAPIResponse::NetworkAPIResponse(QObject* parent)
    : QObject(parent)
{
}
