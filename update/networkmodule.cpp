// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The network module: HttpClient over Qt's network access manager. Built as a library of its
// own and loaded by loadHttpClient() when the updater first needs the network.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "update/httpfetch.h"

namespace {

class NetworkClient;

class NetworkFetch : public QObject, public HttpFetch
{
public:
    NetworkFetch(NetworkClient *client, QNetworkReply *reply, const HttpHandlers &handlers);
    void abort() override;

private:
    // False once the fetch ended, also when a handler aborted it.
    bool deliver(const QByteArray &chunk);
    void onFinished();
    void end();

    NetworkClient *client;
    QPointer<QNetworkReply> reply;
    HttpHandlers handlers;
    bool ended = false;
};

class NetworkClient : public QObject, public HttpClient
{
public:
    explicit NetworkClient(QObject *parent) : QObject(parent) {}

    HttpFetch *get(const QUrl &url, const QByteArray &userAgent, const HttpHandlers &handlers) override
    {
        if (!network) {
            network = new QNetworkAccessManager(this);
            network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        }
        ++running;
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", userAgent);
        QNetworkReply *reply = network->get(request);
        // Read as it arrives, so memory holds no more than this much of a download.
        reply->setReadBufferSize(1 << 20);
        return new NetworkFetch(this, reply, handlers);
    }

    void fetchEnded()
    {
        // The manager exists only while requests run: an idle one keeps Qt's network-state
        // polling awake every few seconds. Its replies go with it, so not at once.
        if (--running > 0 || !network)
            return;
        network->deleteLater();
        network = nullptr;
    }

private:
    QNetworkAccessManager *network = nullptr;
    int running = 0;
};

// A child of the client: deleting the client deletes every fetch, and no handler runs after.
NetworkFetch::NetworkFetch(NetworkClient *client, QNetworkReply *reply, const HttpHandlers &handlers)
    : QObject(client), client(client), reply(reply), handlers(handlers)
{
    connect(reply, &QNetworkReply::readyRead, this, [this] { deliver(this->reply->readAll()); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (!ended && this->handlers.progress)
            this->handlers.progress(received, total);
    });
    connect(reply, &QNetworkReply::finished, this, &NetworkFetch::onFinished);
}

void NetworkFetch::abort()
{
    if (ended)
        return;
    // Cut loose first: abort() may report the reply finished, and an abort is no failure.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    end();
}

bool NetworkFetch::deliver(const QByteArray &chunk)
{
    // The status is known before the first piece of the body arrives.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!ended && !chunk.isEmpty() && handlers.data && status >= 200 && status <= 299)
        handlers.data(chunk);
    return !ended;
}

void NetworkFetch::onFinished()
{
    if (ended)
        return;
    HttpResult result;
    result.ok = reply->error() == QNetworkReply::NoError;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!result.ok)
        result.error = reply->errorString();
    else if (!deliver(reply->readAll()))
        return; // a handler stopped it while the rest was read
    const auto finished = handlers.finished;
    end();
    if (finished)
        finished(result);
}

void NetworkFetch::end()
{
    ended = true;
    if (reply)
        reply->deleteLater();
    client->fetchEnded();
    deleteLater();
}

} // namespace

extern "C" Q_DECL_EXPORT HttpClient *kelvoraCreateHttpClient(QObject *parent)
{
    return new NetworkClient(parent);
}
