// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

class QTcpServer;

// A small HTTPS server on 127.0.0.1 for tests. Each instance makes its own certificate
// authority and a server certificate for 127.0.0.1 (with openssl) in a temporary folder.
// Nothing trusts that authority until trustInThisProcess() is called, so a second server left
// untrusted stands for a peer with a bad certificate.
//
// It answers GET requests with files below the root folder, or with routes set in code, one
// request per connection. It runs in the test's own event loop.
class HttpsTestServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;                       // as sent, still percent-encoded
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit HttpsTestServer(QObject *parent = nullptr);
    ~HttpsTestServer() override;

    // Makes the certificates (first time only) and listens on a free port. False on failure,
    // with the reason in errorString().
    bool start(const QString &rootDir);
    void stop();
    QString errorString() const { return error; }

    quint16 port() const;
    // https://127.0.0.1:<port><path>; `path` starts with "/" and may hold percent-escapes.
    QUrl url(const QString &path) const;
    QString caCertificatePath() const;
    // Adds this server's authority to the default TLS configuration of this process.
    void trustInThisProcess() const;

    // Answers `path` (as sent) with `body` instead of looking in the root folder.
    void setRoute(const QByteArray &path, const QByteArray &body);
    // Answers `path` with "302 Found" pointing at `location`, with `body` after it.
    void setRedirect(const QByteArray &path, const QByteArray &location,
                     const QByteArray &body = QByteArray());
    // Answers `path` with "200 OK" and `piece` over and over, without end, until the client
    // goes away. streamed() tells how much went out.
    void setEndless(const QByteArray &path, const QByteArray &piece);
    qint64 streamed() const { return streamedBytes; }
    // Sends bodies in pieces of `bytes`, one every `intervalMs`; 0 bytes sends at once.
    void setThrottle(int bytes, int intervalMs);
    // Leaves out Content-Length, so the body ends when the connection closes.
    void setSendContentLength(bool send);

    QList<Request> requests() const { return received; }

signals:
    void requestReceived(const QByteArray &path);

private:
    bool makeCertificates();
    void onConnection(qintptr descriptor);
    void answer(class QSslSocket *socket, const QByteArray &head);
    void send(QSslSocket *socket, const QByteArray &response, const QByteArray &body);
    void stream(QSslSocket *socket, const QByteArray &piece);

    QTemporaryDir pki;
    QTcpServer *server = nullptr;
    QString root;
    QString error;
    QHash<QByteArray, QByteArray> routes;
    QHash<QByteArray, QByteArray> redirects;
    QHash<QByteArray, QByteArray> redirectBodies;
    QHash<QByteArray, QByteArray> endless;
    qint64 streamedBytes = 0;
    QList<Request> received;
    int throttleBytes = 0;
    int throttleInterval = 0;
    bool sendContentLength = true;
};
