// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "httpstestserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Serves canned and on-disk answers over TLS. start() has openssl make the certificates, then
// opens a listener that passes each raw descriptor to onConnection(), which wraps it in a TLS
// socket and gathers the request head. answer() records the request, picks the reply from the
// route tables or the root folder, and hands it to send(), or to stream() for an endless one. The
// event loop must keep running for requests to be served, and the sockets belong to the listener,
// so stop() ends them too.
class Listener : public QTcpServer
{
public:
    explicit Listener(std::function<void(qintptr)> onConnection, QObject *parent)
        : QTcpServer(parent), onConnection(std::move(onConnection))
    {
    }

protected:
    // Overridden so that the base class does not wrap the descriptor in a plain QTcpSocket; the
    // callback takes it and can start TLS on it.
    void incomingConnection(qintptr descriptor) override { onConnection(descriptor); }

private:
    std::function<void(qintptr)> onConnection;
};

const char serverExtensions[] = "basicConstraints=CA:FALSE\n"
                                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                                "extendedKeyUsage=serverAuth\n"
                                "subjectAltName=IP:127.0.0.1,DNS:localhost\n";

// Covers the codes answer() picks; a code without a case here comes out as Not Found, so a new
// status needs its own line.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    default:
        return "Not Found";
    }
}

} // namespace

HttpsTestServer::HttpsTestServer(QObject *parent) : QObject(parent) {}

HttpsTestServer::~HttpsTestServer()
{
    stop();
}

bool HttpsTestServer::makeCertificates()
{
    // server.pem is the output of the last step, so finding it stands for a finished set, and a
    // later start() reuses it.
    if (QFile::exists(pki.filePath(QStringLiteral("server.pem"))))
        return true;
    if (!pki.isValid()) {
        error = QStringLiteral("no temporary folder for the certificates");
        return false;
    }
    QFile extensions(pki.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly) || extensions.write(serverExtensions) < 0) {
        error = extensions.errorString();
        return false;
    }
    // Closing flushes the text to disk before openssl, a separate process, reads it.
    extensions.close();

    // -nodes leaves the keys without a passphrase, so openssl asks nothing and the server key
    // loads without one.
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The order matters: the authority comes first, then the server's key and signing request, and
    // the last step signs that request with ca.key. The bare file names resolve in the temporary
    // folder, which is each process's working directory.
    const QList<QStringList> steps = {
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
            QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                        QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=Kelvora Test CA"),
                        QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                        QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
        QStringList{QStringLiteral("req")} + ecKey +
            QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                        QStringLiteral("server.csr"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=127.0.0.1")},
        QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                    QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-set_serial"),
                    QStringLiteral("1"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), QStringLiteral("server.ext"), QStringLiteral("-out"),
                    QStringLiteral("server.pem")},
    };
    for (const QStringList &arguments : steps) {
        QProcess openssl;
        openssl.setWorkingDirectory(pki.path());
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            error =
                QStringLiteral("openssl %1 failed: %2 %3")
                    .arg(arguments.first(), openssl.errorString(), QString::fromLocal8Bit(openssl.readAll()));
            return false;
        }
    }
    return true;
}

bool HttpsTestServer::start(const QString &rootDir)
{
    // A running server is dropped first, so calling start() again gives a fresh listener; routes
    // and recorded requests stay.
    stop();
    if (!QSslSocket::supportsSsl()) {
        error = QStringLiteral("Qt has no TLS support here");
        return false;
    }
    if (!makeCertificates())
        return false;
    root = rootDir;
    server = new Listener([this](qintptr descriptor) { onConnection(descriptor); }, this);
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        error = server->errorString();
        delete server;
        server = nullptr;
        return false;
    }
    return true;
}

void HttpsTestServer::stop()
{
    // Open connections are children of the server and go with it. Deleting null does nothing, so a
    // second stop() has no effect.
    delete server;
    server = nullptr;
}

quint16 HttpsTestServer::port() const
{
    return server ? server->serverPort() : 0;
}

QUrl HttpsTestServer::url(const QString &path) const
{
    // The path is filled in last, so an escape such as %20 in it is not taken for a place marker.
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path), QUrl::StrictMode);
}

QString HttpsTestServer::caCertificatePath() const
{
    return pki.filePath(QStringLiteral("ca.pem"));
}

void HttpsTestServer::trustInThisProcess() const
{
    // Changes a copy and sets it back, so it reaches connections that take the default
    // configuration afterwards. ca.pem is made by start(), so call that first.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(caCertificatePath());
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void HttpsTestServer::setRoute(const QByteArray &path, const QByteArray &body)
{
    routes.insert(path, body);
}

void HttpsTestServer::setRedirect(const QByteArray &path, const QByteArray &location, const QByteArray &body)
{
    redirects.insert(path, location);
    redirectBodies.insert(path, body);
}

void HttpsTestServer::setEndless(const QByteArray &path, const QByteArray &piece)
{
    // The piece must hold at least one byte, as stream() keeps adding it until enough bytes are
    // waiting.
    endless.insert(path, piece);
}

void HttpsTestServer::setThrottle(int bytes, int intervalMs)
{
    throttleBytes = bytes;
    throttleInterval = intervalMs;
}

void HttpsTestServer::setSendContentLength(bool send)
{
    sendContentLength = send;
}

void HttpsTestServer::onConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(server);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    QFile keyFile(pki.filePath(QStringLiteral("server.key")));
    keyFile.open(QIODevice::ReadOnly);
    socket->setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    socket->setLocalCertificate(pki.filePath(QStringLiteral("server.pem")));
    // The head may arrive in several reads, so the buffer lives on the heap between signals and is
    // freed when the socket is destroyed.
    auto *head = new QByteArray;
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, head] {
        if (head->endsWith("\r\n\r\n"))
            return; // answered already
        head->append(socket->readAll());
        if (head->contains("\r\n\r\n"))
            answer(socket, *head);
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, socket, [head] { delete head; });
    socket->startServerEncryption();
}

void HttpsTestServer::answer(QSslSocket *socket, const QByteArray &head)
{
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    // For "GET /a.json?x=1 HTTP/1.1" the method is GET and the path /a.json?x=1. The trim drops
    // the carriage return left by the split, and value() gives an empty array where a part is
    // missing.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                   lines.at(i).mid(colon + 1).trimmed());
    }
    received.append(request);
    // Emitted before the reply is chosen, so a directly connected slot can still set a route for
    // this very request.
    emit requestReceived(request.path);

    int status = 404;
    QByteArray body = "not found\n";
    QByteArray extraHeaders;
    const QByteArray path =
        request.path.left(request.path.indexOf('?') < 0 ? request.path.size() : request.path.indexOf('?'));
    // The first match wins: a redirect hides an endless reply, which hides a route, which hides a
    // file of the same path.
    if (request.method != "GET") {
        status = 400;
        body = "GET only\n";
    } else if (redirects.contains(path)) {
        status = 302;
        body = redirectBodies.value(path);
        extraHeaders = "Location: " + redirects.value(path) + "\r\n";
    } else if (endless.contains(path)) {
        // No length is announced, as the body has no end, and returning here skips send(), so the
        // throttle does not apply.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
        stream(socket, endless.value(path));
        return;
    } else if (routes.contains(path)) {
        status = 200;
        body = routes.value(path);
    } else {
        // Escapes are decoded before the path is cleaned, so /a/%2e%2e/b becomes /b. An empty root
        // turns file lookup off, and the 404 set above stands when a check fails.
        const QString relative = QDir::cleanPath(QUrl::fromPercentEncoding(path));
        QFile file(root + relative);
        if (!root.isEmpty() && relative.startsWith(QLatin1Char('/')) &&
            !relative.startsWith(QLatin1String("/..")) && QFileInfo(file).isFile() &&
            file.open(QIODevice::ReadOnly)) {
            status = 200;
            body = file.readAll();
        }
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    response += path.endsWith(".json") ? "Content-Type: application/json\r\n"
                                       : "Content-Type: application/octet-stream\r\n";
    if (sendContentLength)
        response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += extraHeaders + "Connection: close\r\n\r\n";
    send(socket, response, body);
}

void HttpsTestServer::stream(QSslSocket *socket, const QByteArray &piece)
{
    // Topped up as the client takes it, so the server's own memory stays small; it ends with
    // the socket.
    auto topUp = [this, socket, piece] {
        // Both plain and encrypted bytes count as waiting, up to 1 MiB: on an empty queue, pieces
        // of 65536 bytes are added sixteen times. streamedBytes counts what was queued, not what
        // the client has read.
        while (socket->encryptedBytesToWrite() + socket->bytesToWrite() < (1 << 20)) {
            socket->write(piece);
            streamedBytes += piece.size();
        }
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, topUp);
    topUp();
}

void HttpsTestServer::send(QSslSocket *socket, const QByteArray &response, const QByteArray &body)
{
    if (throttleBytes <= 0) {
        socket->write(response + body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(response);
    auto *timer = new QTimer(socket);
    auto offset = std::make_shared<int>(0);
    const int bytes = throttleBytes;
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, offset, bytes] {
        socket->write(body.mid(*offset, bytes));
        *offset += bytes;
        // A body of 10 bytes in pieces of 4 goes out as 4, 4 and 2, and the third tick closes, as
        // the offset is then 12. An empty body closes at the first tick. Pending data is still
        // written before the connection closes.
        if (*offset >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(throttleInterval);
}
