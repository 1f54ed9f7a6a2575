# QXmpp from Debian (libqxmpp-dev 1.4): the XMPP client library under xmpp/.
find_package(QXmpp 1.4 REQUIRED)
