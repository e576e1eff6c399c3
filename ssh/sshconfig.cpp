// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// ssh gives up on deeper nesting; so do we. A file that includes itself is not read again
// inside itself, and the line budget bounds files included many times over.
constexpr int maxIncludeDepth = 16;
constexpr int maxLines = 100000;
constexpr int maxGlobPaths = 1000;

// How ssh keeps the values of a keyword. New keywords only need a line here.
enum class Keep { First, Every };
const QHash<QString, Keep> &collected()
{
    static const QHash<QString, Keep> table = {
        {QStringLiteral("hostname"), Keep::First},
        {QStringLiteral("user"), Keep::First},
        {QStringLiteral("port"), Keep::First},
        {QStringLiteral("identityfile"), Keep::Every},
        {QStringLiteral("proxyjump"), Keep::First},
        {QStringLiteral("proxycommand"), Keep::First},
        {QStringLiteral("forwardagent"), Keep::First},
        {QStringLiteral("localforward"), Keep::Every},
        {QStringLiteral("remoteforward"), Keep::Every},
        {QStringLiteral("dynamicforward"), Keep::Every},
        {QStringLiteral("remotecommand"), Keep::First},
        {QStringLiteral("identitiesonly"), Keep::First},
        {QStringLiteral("connecttimeout"), Keep::First},
        {QStringLiteral("serveraliveinterval"), Keep::First},
        {QStringLiteral("hostkeyalias"), Keep::First},
        {QStringLiteral("requesttty"), Keep::First},
        {QStringLiteral("pubkeyauthentication"), Keep::First},
        // A host the user multiplexes already keeps its own master.
        {QStringLiteral("controlmaster"), Keep::First},
        {QStringLiteral("controlpath"), Keep::First},
    };
    return table;
}

// Keywords whose value is a command: ssh keeps the rest of the line as it is written.
bool takesCommand(const QString &keyword)
{
    return keyword == QLatin1String("remotecommand") || keyword == QLatin1String("proxycommand");
}

// Keywords ssh reads as a time; "none" leaves them for a later line to set.
bool takesTime(const QString &keyword)
{
    return keyword == QLatin1String("connecttimeout") || keyword == QLatin1String("serveraliveinterval");
}

// Whether a `Match` line applies: ssh decides `exec` by running the command, which the reader
// never does, so a line that would match but for its exec criteria only might apply.
enum class Applies { No, Yes, Maybe };

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

// ssh's argument splitting: quotes group, backslash escapes quotes, backslashes and (outside
// quotes) spaces, and "#" at the start of an argument ends the line. An open quote is an error.
bool splitArguments(const QString &text, QStringList *arguments)
{
    int i = 0;
    const int n = text.size();
    while (i < n) {
        if (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')) {
            ++i;
            continue;
        }
        if (text.at(i) == QLatin1Char('#'))
            break;
        QString argument;
        QChar quote;
        for (; i < n; ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('\\') && i + 1 < n) {
                const QChar next = text.at(i + 1);
                if (next == QLatin1Char('\'') || next == QLatin1Char('"') || next == QLatin1Char('\\') ||
                    (quote.isNull() && next == QLatin1Char(' '))) {
                    argument += next;
                    ++i;
                } else {
                    argument += c;
                }
            } else if (quote.isNull() && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
                break;
            } else if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
                quote = c;
            } else if (!quote.isNull() && c == quote) {
                quote = QChar();
            } else {
                argument += c;
            }
        }
        if (!quote.isNull())
            return false;
        arguments->append(argument);
    }
    return true;
}

// ssh's glob patterns: "*" and "?" (case-sensitive).
bool matchPattern(const QString &text, const QString &pattern)
{
    int t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern.at(p) == QLatin1Char('?') || pattern.at(p) == text.at(t))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

// A comma-separated list with "!" negations: 1 matched, 0 not, -1 excluded by a negation.
int matchPatternList(const QString &text, const QString &list, bool ignoreCase)
{
    const QString subject = ignoreCase ? text.toLower() : text;
    bool positive = false;
    for (QString pattern : list.split(QLatin1Char(','))) {
        const bool negated = pattern.startsWith(QLatin1Char('!'));
        if (negated)
            pattern.remove(0, 1);
        if (ignoreCase)
            pattern = pattern.toLower();
        if (matchPattern(subject, pattern)) {
            if (negated)
                return -1;
            positive = true;
        }
    }
    return positive ? 1 : 0;
}

QString expandHostName(const QString &hostName, const QString &alias)
{
    return SSHConfig::expandTokens(hostName, {{QLatin1Char('h'), alias}});
}

// Where ssh stands while it reads the file for one destination.
struct Reading
{
    QString alias;
    SSHHostOptions options;

    QString currentHost() const
    {
        const QString hostName = options.value(QStringLiteral("hostname"));
        return hostName.isEmpty() ? alias : expandHostName(hostName, alias);
    }

    bool hostMatches(const QStringList &patterns) const
    {
        bool active = false;
        for (const QString &argument : patterns) {
            const bool negated = argument.startsWith(QLatin1Char('!'));
            if (matchPattern(alias, negated ? argument.mid(1) : argument)) {
                if (negated)
                    return false;
                active = true;
            }
        }
        return active;
    }

    // Only criteria that depend on the file and the destination are evaluated; anything
    // ssh would reject, or that would need a lookup, never matches, and `exec` leaves it open.
    Applies matchMatches(const QStringList &criteria) const
    {
        bool result = true;
        bool exec = false;
        int attributes = 0;
        for (int i = 0; i < criteria.size(); ++i) {
            QString attribute = criteria.at(i).toLower();
            const bool negate = attribute.startsWith(QLatin1Char('!'));
            if (negate)
                attribute.remove(0, 1);
            if (attribute == QLatin1String("all")) {
                if (attributes > 1 || i + 1 < criteria.size())
                    return Applies::No;
                return result && !negate ? Applies::Yes : Applies::No;
            }
            ++attributes;
            if (i + 1 >= criteria.size())
                return Applies::No; // every other criterion takes an argument
            const QString argument = criteria.at(++i);
            if (attribute == QLatin1String("exec")) {
                exec = true; // decided by running the command, which is never done
                continue;
            }
            int matched;
            if (attribute == QLatin1String("host"))
                matched = matchPatternList(currentHost(), argument, true);
            else if (attribute == QLatin1String("originalhost"))
                matched = matchPatternList(alias, argument, true);
            else if (attribute == QLatin1String("user"))
                matched = matchPatternList(remoteUser(), argument, false);
            else if (attribute == QLatin1String("localuser"))
                matched = matchPatternList(SSHConfig::localUserName(), argument, false);
            else
                return Applies::No; // canonical, final, localnetwork and the unknown
            if ((matched == 1) == negate)
                result = false;
        }
        if (attributes == 0 || !result)
            return Applies::No;
        return exec ? Applies::Maybe : Applies::Yes;
    }

    QString remoteUser() const
    {
        const QString user = options.value(QStringLiteral("user"));
        return user.isEmpty() ? SSHConfig::localUserName() : user;
    }

    // Whether ssh would take the line's value for this destination, had the line applied.
    bool wouldTake(const SSHConfig::Line &line) const
    {
        const auto keep = collected().constFind(line.keyword);
        if (keep == collected().constEnd() || line.arguments.isEmpty() || line.arguments.first().isEmpty())
            return false;
        if (*keep == Keep::First && options.contains(line.keyword))
            return false;
        if (takesTime(line.keyword) && SSHConfig::parseTime(line.arguments.first()) < 0)
            return false; // "none", or a value ssh would refuse
        // ProxyJump and ProxyCommand compete: whichever comes first rules out the other.
        const QString jump = QStringLiteral("proxyjump");
        const QString command = QStringLiteral("proxycommand");
        return !(line.keyword == jump && options.contains(command)) &&
               !(line.keyword == command && options.contains(jump));
    }

    void take(const SSHConfig::Line &line)
    {
        if (wouldTake(line))
            options.add(line.keyword, line.arguments);
    }

    // A line in a block that applies only if a command succeeds.
    void takeMaybe(const SSHConfig::Line &line)
    {
        if (wouldTake(line))
            options.uncertain.insert(line.keyword);
    }
};

// The files a pattern of an Include line names, sorted as glob() sorts them.
QStringList globFiles(const QString &pattern)
{
    static const QString wild = QStringLiteral("*?[");
    const auto isWild = [](const QString &part) {
        return std::any_of(part.begin(), part.end(), [](QChar c) { return wild.contains(c); });
    };
    if (!isWild(pattern))
        return QFileInfo(pattern).isFile() ? QStringList{pattern} : QStringList();

    const QStringList parts = pattern.split(QLatin1Char('/'));
    QStringList found{parts.first().isEmpty() ? QStringLiteral("/") : parts.first()};
    for (int i = 1; i < parts.size() && !found.isEmpty(); ++i) {
        const QString &part = parts.at(i);
        if (part.isEmpty())
            continue;
        QStringList next;
        for (const QString &base : qAsConst(found)) {
            const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
            if (!isWild(part)) {
                if (QFileInfo::exists(prefix + part))
                    next << prefix + part;
                continue;
            }
            const QStringList names =
                QDir(base).entryList({part}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::CaseSensitive);
            for (const QString &name : names)
                next << prefix + name;
        }
        found = next;
        // "Include /*/*/*" would walk the whole disk; real configurations name a handful.
        if (found.size() > maxGlobPaths)
            found.erase(found.begin() + maxGlobPaths, found.end());
    }
    QStringList files;
    for (const QString &path : qAsConst(found)) {
        if (QFileInfo(path).isFile())
            files << path;
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

QString SSHHostOptions::value(const QString &keyword) const
{
    const auto it = values.constFind(keyword);
    if (it == values.constEnd() || it->isEmpty() || it->first().isEmpty())
        return QString();
    return it->first().first();
}

bool splitSshConfigLine(const QString &rawLine, QString *keyword, QStringList *arguments, QString *rest)
{
    QString line = rawLine;
    while (!line.isEmpty() && (isSpace(line.back()) || line.back() == QLatin1Char('\f')))
        line.chop(1);
    int i = 0;
    while (i < line.size() && isSpace(line.at(i)))
        ++i;
    int end = i;
    while (end < line.size() && !isSpace(line.at(end)) && line.at(end) != QLatin1Char('=') &&
           line.at(end) != QLatin1Char('"'))
        ++end;
    *keyword = line.mid(i, end - i).toLower();
    if (keyword->isEmpty() || keyword->startsWith(QLatin1Char('#')) || end >= line.size() ||
        line.at(end) == QLatin1Char('"'))
        return false;
    // One "=" may stand between keyword and value, with or without spaces around it.
    bool equals = line.at(end) == QLatin1Char('=');
    ++end;
    while (end < line.size() && isSpace(line.at(end)))
        ++end;
    if (!equals && end < line.size() && line.at(end) == QLatin1Char('=')) {
        ++end;
        while (end < line.size() && isSpace(line.at(end)))
            ++end;
    }
    arguments->clear();
    if (end >= line.size() || !splitArguments(line.mid(end), arguments) || arguments->isEmpty())
        return false;
    if (rest) {
        while (end < line.size() && (isSpace(line.at(end)) || line.at(end) == QLatin1Char('=')))
            ++end;
        *rest = line.mid(end);
    }
    return true;
}

SSHConfig::SSHConfig(const QString &path, const QString &sshDir)
    : sshDir(sshDir.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh") : sshDir)
{
    readFile(path, 0);
    indexBlocks();
}

SSHConfig SSHConfig::clientConfig()
{
    SSHConfig config(userConfigPath());
    // ssh reads the system's file after the user's, starting it afresh as if a "Host *" began
    // it; relative Includes there are relative to its own folder.
    config.lines.append({Line::Host, QStringLiteral("host"), {QStringLiteral("*")}});
    config.sshDir = QStringLiteral("/etc/ssh");
    config.readFile(systemConfigPath(), 0);
    config.blockStarts.clear();
    config.generalBlocks.clear();
    config.blocksByAlias.clear();
    config.indexBlocks();
    return config;
}

QString SSHConfig::systemConfigPath()
{
    return QStringLiteral("/etc/ssh/ssh_config");
}

void SSHConfig::readFile(const QString &name, int depth)
{
    const QString canonical = QFileInfo(name).canonicalFilePath();
    const QString path = canonical.isEmpty() ? name : canonical;
    if (reading.contains(path))
        return;
    auto cached = contents.constFind(path);
    if (cached == contents.constEnd()) {
        QFile file(path);
        QByteArray data;
        if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly))
            data = file.readAll();
        cached = contents.insert(path, data.split('\n'));
    }
    const QList<QByteArray> rawLines = *cached;
    reading.append(path);
    for (const QByteArray &raw : rawLines) {
        if (++linesRead > maxLines)
            break;
        Line line;
        QString rest;
        if (!splitSshConfigLine(QString::fromUtf8(raw), &line.keyword, &line.arguments, &rest))
            continue;
        if (takesCommand(line.keyword))
            line.arguments = QStringList{rest};
        if (line.keyword == QLatin1String("include")) {
            include(line.arguments, depth + 1);
            continue;
        }
        if (line.keyword == QLatin1String("host"))
            line.kind = Line::Host;
        else if (line.keyword == QLatin1String("match"))
            line.kind = Line::Match;
        else if (!collected().contains(line.keyword))
            continue;
        lines.append(line);
    }
    reading.removeLast();
}

void SSHConfig::include(const QStringList &patterns, int depth)
{
    if (depth > maxIncludeDepth)
        return;
    for (const QString &pattern : patterns) {
        QString path = pattern;
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = QDir::homePath() + path.mid(1);
        else if (!path.startsWith(QLatin1Char('/')))
            path = sshDir + QLatin1Char('/') + path;
        const QStringList files = globFiles(path);
        for (const QString &file : files) {
            lines.append({Line::IncludeBegin, QString(), {}});
            readFile(file, depth);
            lines.append({Line::IncludeEnd, QString(), {}});
        }
    }
}

QVector<QStringList> SSHConfig::hostLines() const
{
    QVector<QStringList> result;
    for (const Line &line : lines) {
        if (line.kind == Line::Host)
            result.append(line.arguments);
    }
    return result;
}

void SSHConfig::indexBlocks()
{
    for (int i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        if (line.kind == Line::Option)
            continue;
        const int block = blockStarts.size();
        blockStarts.append(i);
        // A Host line whose patterns are all names (negated or not) can only apply to the
        // aliases it names positively; every other block is looked at for every alias.
        bool named = line.kind == Line::Host;
        for (const QString &pattern : line.arguments) {
            const bool negated = pattern.startsWith(QLatin1Char('!'));
            if (!isConcreteAlias(negated ? pattern.mid(1) : pattern))
                named = false;
        }
        if (!named) {
            generalBlocks.append(block);
            continue;
        }
        for (const QString &pattern : line.arguments) {
            if (!pattern.startsWith(QLatin1Char('!')))
                blocksByAlias[pattern].append(block);
        }
    }
}

bool SSHConfig::namesHost(const QString &alias) const
{
    if (blocksByAlias.contains(alias))
        return true;
    for (const int block : generalBlocks) {
        const Line &line = lines.at(blockStarts.at(block));
        if (line.kind == Line::Host) {
            QStringList patterns = line.arguments;
            patterns.removeAll(QStringLiteral("*"));
            if (!patterns.isEmpty() && matchPatternList(alias, patterns.join(QLatin1Char(',')), true) == 1)
                return true;
        } else if (line.kind == Line::Match) {
            for (const QString &argument : line.arguments) {
                if (argument.split(QLatin1Char(',')).contains(alias, Qt::CaseInsensitive))
                    return true;
            }
        }
    }
    return false;
}

QString SSHConfig::userConfigPath()
{
    return QDir::homePath() + QStringLiteral("/.ssh/config");
}

SSHHostOptions SSHConfig::resolve(const QString &alias, const QString &user) const
{
    Reading reading{alias, {}};
    // A user on the command line is ssh's before any file is read: it wins over User lines and
    // is the one `Match user` sees.
    if (!user.isEmpty())
        reading.options.add(QStringLiteral("user"), {user});
    // An included file starts active when its Include line was; one included from a block
    // that did not apply never applies, whatever its own Host lines say. Afterwards the
    // including file carries on as it was.
    // `maybe` marks a block that applies only if a `Match exec` command succeeds; an included
    // file inherits that as `maybeAll`.
    struct Scope
    {
        bool active;
        bool neverMatch;
        bool maybe;
        bool maybeAll;
    };
    QVector<Scope> scopes;
    bool active = true;
    bool neverMatch = false;
    bool maybe = false;
    bool maybeAll = false;
    const auto readLines = [&](int from, int to) {
        for (int i = from; active && i < to; ++i) {
            if (maybe)
                reading.takeMaybe(lines.at(i));
            else
                reading.take(lines.at(i));
        }
    };
    readLines(0, blockStarts.isEmpty() ? lines.size() : blockStarts.first());

    // Only the blocks that can matter for this alias are read, in file order; the Host blocks
    // passed over name other hosts, so after them nothing is active.
    const QVector<int> own = blocksByAlias.value(alias);
    QVector<int> blocks;
    blocks.reserve(generalBlocks.size() + own.size());
    std::merge(generalBlocks.begin(), generalBlocks.end(), own.begin(), own.end(),
               std::back_inserter(blocks));
    int previous = -1;
    for (const int block : qAsConst(blocks)) {
        if (block != previous + 1)
            active = false;
        previous = block;
        const int start = blockStarts.at(block);
        const Line &line = lines.at(start);
        switch (line.kind) {
        case Line::IncludeBegin:
            scopes.append({active, neverMatch, maybe, maybeAll});
            neverMatch = neverMatch || !active;
            maybeAll = maybeAll || maybe;
            active = !neverMatch;
            maybe = maybeAll;
            break;
        case Line::IncludeEnd:
            if (!scopes.isEmpty()) {
                const Scope outer = scopes.takeLast();
                active = outer.active;
                neverMatch = outer.neverMatch;
                maybe = outer.maybe;
                maybeAll = outer.maybeAll;
            }
            break;
        case Line::Host:
            active = !neverMatch && reading.hostMatches(line.arguments);
            maybe = maybeAll;
            break;
        case Line::Match: {
            const Applies applies = neverMatch ? Applies::No : reading.matchMatches(line.arguments);
            active = applies != Applies::No;
            maybe = maybeAll || applies == Applies::Maybe;
            break;
        }
        case Line::Option:
            break;
        }
        readLines(start + 1, block + 1 < blockStarts.size() ? blockStarts.at(block + 1) : lines.size());
    }
    return reading.options;
}

QString SSHConfig::localUserName()
{
    if (const passwd *entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

bool SSHConfig::isDestinationHost(const QString &name)
{
    static const QString refused = QStringLiteral("'`\"$\\;&<>|(){}@");
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')) || name.startsWith(QLatin1String("ssh://")))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control || refused.contains(c);
    });
}

int SSHConfig::parseTime(const QString &text)
{
    // Numbers each followed by an optional unit, summed: "1h30m" is 5400.
    constexpr qint64 limit = std::numeric_limits<int>::max();
    qint64 total = 0;
    int i = 0;
    if (text.isEmpty())
        return -1;
    while (i < text.size()) {
        const int start = i;
        while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
            ++i;
        if (i == start || i - start > 10)
            return -1;
        qint64 value = text.mid(start, i - start).toLongLong();
        if (i < text.size()) {
            static const QHash<QChar, int> units = {
                {'s', 1}, {'m', 60}, {'h', 3600}, {'d', 86400}, {'w', 604800}};
            const auto unit = units.constFind(text.at(i).toLower());
            if (unit == units.constEnd())
                return -1;
            value *= *unit;
            ++i;
        }
        total += value;
        if (total > limit)
            return -1;
    }
    return static_cast<int>(total);
}

bool SSHConfig::isConcreteAlias(const QString &pattern)
{
    return !pattern.isEmpty() && !pattern.startsWith(QLatin1Char('!')) &&
           !pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?'));
}

QString SSHConfig::expandTokens(const QString &text, const QHash<QChar, QString> &tokens)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%') || i + 1 == text.size()) {
            result += c;
            continue;
        }
        const QChar token = text.at(i + 1);
        if (token == QLatin1Char('%'))
            result += token;
        else if (tokens.contains(token))
            result += tokens.value(token);
        else
            result += c + QString(token);
        ++i;
    }
    return result;
}
