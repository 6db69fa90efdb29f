#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QUdpSocket>

// An IPFIX collector as PSK Reporter runs one, written from the published
// message format (RFC 7011 and PSK Reporter's element list), not from the
// program's encoder: it learns templates from template and options template
// sets and reads data sets with them.
class IpfixCollector : public QObject
{
public:
    // A field's element: its enterprise number (0 for IANA's) and ID.
    using Element = QPair<quint32, quint16>;

    // One field of a template: which element it holds and how long it is.
    struct FieldLayout
    {
        Element element;
        // 0xffff for variable length.
        quint16 length = 0;
    };

    struct Template
    {
        quint16 id = 0;
        int scopeFields = 0;
        QList<FieldLayout> fields;
        bool options = false;
    };

    struct Record
    {
        quint16 templateId = 0;
        QMap<Element, QByteArray> values;

        QString text(quint16 pskElement) const;
        quint64 number(quint16 pskElement) const;
        quint64 ianaNumber(quint16 element) const;
    };

    struct Message
    {
        bool valid = false;
        QString error;
        quint16 version = 0;
        quint16 length = 0;
        quint32 exportSeconds = 0;
        quint32 sequence = 0;
        quint32 observationDomain = 0;
        // The set IDs in order, and whether each length was a multiple of 4.
        QList<quint16> setIds;
        bool setsPadded = true;
        QList<Template> templates;
        QList<Record> records;
        quint16 senderPort = 0;

        QList<Record> recordsOf(quint16 templateId) const;
    };

    static constexpr quint32 pskEnterprise = 30351;

    IpfixCollector();
    bool listen();
    quint16 port() const;

    // Reads one datagram; templates learnt earlier apply to later messages.
    Message read(const QByteArray &datagram);

    // Datagrams received so far, read in order.
    QList<Message> messages;
    // Waits until there are at least this many.
    bool waitFor(int count, int timeoutMs = 5000);
    // Sends itself a datagram from a socket of its own and waits for it.
    // Loopback delivers datagrams in the order they were sent, so every
    // datagram sent to the collector before the call is among the messages
    // by then; the sentinel itself is not.
    bool waitForSentinel();

private:
    void receive();
    QUdpSocket socket;
    QUdpSocket sentinelSocket;
    QByteArray sentinel;
    bool sentinelArrived = false;
    int sentinels = 0;
    QMap<quint16, Template> known;
};
