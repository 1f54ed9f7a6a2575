#pragma once

#include <QByteArray>
#include <QPair>

// A board as the service names it: its workspace's id and its own.
using BoardKey = QPair<QByteArray, QByteArray>;
