// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// HTTP GETs for the updater. The network code and the libraries it needs (Qt's network module
// and, through it, Kerberos) are about a megabyte that only the daily update check uses, so
// they live in a module of their own (networkmodule.cpp) that is loaded on the first request.
// Only these plain classes cross between the program and the module.

struct HttpResult
{
    bool ok = false; // a response came (any status); else `error` says why not
    QString error;   // the network's own words
    int status = 0;  // the HTTP status, 0 when none came
};

struct HttpHandlers
{
    // Each piece of the body as it arrives, the last one before `finished`. Only a 2xx answer
    // has content: the body of any other (a redirect's, an error page) is dropped unread.
    std::function<void(const QByteArray &chunk)> data;
    std::function<void(qint64 received, qint64 total)> progress;
    std::function<void(const HttpResult &result)> finished;
};

// One running GET. It goes away by itself after `finished` or abort().
class HttpFetch
{
public:
    // Stops at once; no handler is called after it, even from inside one.
    virtual void abort() = 0;

protected:
    virtual ~HttpFetch() = default;
};

class HttpClient
{
public:
    // Stops every running fetch without calling their handlers.
    virtual ~HttpClient() = default;
    // Handlers are called later, from the event loop. Redirects are not followed: a request
    // goes only to the address given.
    virtual HttpFetch *get(const QUrl &url, const QByteArray &userAgent, const HttpHandlers &handlers) = 0;
};

class QObject;

// Loads the network module beside the program (<program folder>/../lib). Null, with the
// reason in `error`, when it cannot be loaded. The client is a QObject child of `parent`
// (deleting it first is fine), so the objects it runs on are found among the parent's.
std::unique_ptr<HttpClient> loadHttpClient(QObject *parent, QString *error);

// The module's one entry point.
using CreateHttpClient = HttpClient *(*)(QObject *parent);
#define KELVORA_HTTP_CLIENT_ENTRY "kelvoraCreateHttpClient"
