// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// What comes from outside and may be hostile: names that would turn text around, links of
// any scheme in a terminal's output, and a flood of refused launch requests.
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <qtermwidget.h>

#include <atomic>
#include <thread>

#include <unistd.h>

#include "app/launchrequests.h"
#include "mainwindow/sshsessioncontroller.h"
#include "settings/isolatedtext.h"
#include "ssh/sshsessionstore.h"
#include "startup/instanceclient.h"
#include "startup/instanceserver.h"
#include "support/modaltest.h"
#include "support/testdeadline.h"
#include "support/windowtest.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

namespace {

// Why `text` could reorder what is shown around it: a directional control other than an
// isolate we put there, an isolate left open, or right-to-left letters outside one.
QString reorderingProblem(const QString &text)
{
    int depth = 0;
    for (const QChar c : text) {
        // U+2068 and U+2069 are matched before isDirectionalControl() is asked, so the isolates
        // that wrap a name are counted and not reported as stray controls.
        if (c.unicode() == 0x2068) {
            ++depth;
        } else if (c.unicode() == 0x2069) {
            if (--depth < 0)
                return QStringLiteral("a closing isolate without an opening one");
        } else if (isDirectionalControl(c)) {
            return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else if (depth == 0 && (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)) {
            // Inside an isolate such letters are fine, since their direction cannot reach the text
            // around it. Outside one they count as a problem even when the text holds no control
            // character.
            return QStringLiteral("right-to-left letters outside an isolate");
        }
    }
    return depth == 0 ? QString() : QStringLiteral("an isolate left open");
}

// A macro and not a function, because QVERIFY2 leaves the function it stands in: in a helper, a
// failure would end only the helper and the test would go on. The do/while makes it one statement,
// so it can be the unbraced body of a loop. The three-argument arg() fills all places in one pass,
// so a "%1" inside a name is left as it is.
#define VERIFY_ISOLATED(place, text)                                                                         \
    do {                                                                                                     \
        const QString shown = (text);                                                                        \
        const QString problem = reorderingProblem(shown);                                                    \
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("%1 \"%2\": %3").arg(place, shown, problem))); \
    } while (false)

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the resident set, counted in pages. With pages of 4096 bytes,
    // 1200 pages give 1200 * 4 = 4800 KiB. A missing field reads as 0.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLong() * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Records the links the desktop was asked to open, by scheme.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    // Whole URLs in the order they came, so a link opened twice shows up as two entries.
    QStringList opened;
public slots:
    // Has to stay a slot that takes one QUrl: setUrlHandler() is given only the name "open" and
    // finds the method through the meta-object.
    void open(const QUrl &url) { opened << url.toString(); }
};

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

private slots:
    void namesNeverReorderWhatSurroundsThem_data();
    void namesNeverReorderWhatSurroundsThem();
    void programTitleInTheWindowTitle();
    void linksOpenOnlyForSafeSchemes_data();
    void linksOpenOnlyForSafeSchemes();
    void sshLinksComeToKelvora();
    void typedDestinationWithShellCharactersIsRefused();
    void refusedLaunchFloodLeavesTheWindowServing();
};

void TestHostileInput::namesNeverReorderWhatSurroundsThem_data()
{
    // The column names have to match the QFETCH variables of the test, which looks them up by
    // name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("user");
    QTest::newRow("right-to-left override") << QStringLiteral("live \u202E(10322:1.0.0.721)") << "root";
    QTest::newRow("left-to-right embedding, unclosed") << QStringLiteral("a\u202Ab") << "root";
    QTest::newRow("right-to-left isolate, unclosed") << QStringLiteral("a\u2067b") << "root";
    // U+2069 would end an isolate put around the name, and U+202C an embedding; neither has an
    // opening partner within the name.
    QTest::newRow("pop without push") << QStringLiteral("a\u202C\u2069b") << "root";
    QTest::newRow("marks") << QStringLiteral("\u200Fa\u200Eb\u061C") << "root";
    // No control character here: filtering controls alone would let this row through, so the name
    // must really be isolated.
    QTest::newRow("Arabic letters and digits")
        << QStringLiteral("\u0645\u0631\u062D\u0628\u0627 22") << "root";
    QTest::newRow("override in the user") << QStringLiteral("plain") << QStringLiteral("ro\u202Eot");
}

void TestHostileInput::namesNeverReorderWhatSurroundsThem()
{
    QFETCH(QString, name);
    QFETCH(QString, user);
    WindowFixture fixture;
    MainWindow *window = fixture.window.data();
    SSHSession session;
    session.name = name;
    session.host = QStringLiteral("127.0.0.1");
    session.port = 1; // nothing listens: the pane fails, the names stay
    session.username = user;
    // The copy takes the id given by the store, so the calls below that pass this session refer to
    // the stored entry.
    session.id = fixture.model->windowModel().sessionStore->addSession(session);
    SessionTabManager *tabs = window->tabs();
    TerminalSession *pane = tabs->openSshTab(session, QString());

    auto *notice = window->findChild<QLabel *>(QStringLiteral("connectingNotice"));
    QVERIFY(notice);
    VERIFY_ISOLATED("connecting notice", notice->text());
    const int index = tabs->currentIndex();
    VERIFY_ISOLATED("tab", tabs->tabText(index));
    VERIFY_ISOLATED("tab tooltip", tabs->tabToolTip(index));
    refreshStatusBar(*window);
    for (const char *label : {"sshLabel", "cwdLabel"})
        VERIFY_ISOLATED(label, window->findChild<QLabel *>(QLatin1String(label))->text());
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("sessionTree"));
    QTreeWidgetItemIterator item(tree);
    // An empty tree would let the loop below pass without having checked a single item.
    QVERIFY(*item);
    for (; *item; ++item) {
        VERIFY_ISOLATED("sidebar", (*item)->text(0));
        VERIFY_ISOLATED("sidebar tooltip", (*item)->toolTip(0));
    }

    // The questions and refusals that name it.
    QString question;
    // Set up before deleteSession(), which asks its question in a modal box and does not return
    // until that is answered. "&No" is the button's text with its mnemonic mark.
    whenModalShown([&question](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            question = message->text();
        pressButton(box, QStringLiteral("&No"));
    });
    window->findChild<SSHSessionController *>()->deleteSession(session);
    // An empty string would pass VERIFY_ISOLATED, so first make sure that the box came and had
    // text.
    QVERIFY(!question.isEmpty());
    VERIFY_ISOLATED("delete question", question);
    LaunchRequests launches(window);
    // With "x" added the name matches no stored session, so the request is refused and the message
    // has to quote the hostile name.
    const InstanceReply refused =
        launches.handle({{QStringLiteral("--connect"), name + QStringLiteral("x")}, {}, {}});
    QVERIFY(!refused.accepted);
    VERIFY_ISOLATED("launch refusal", refused.message);
    auto *box = window->findChild<QMessageBox *>(QStringLiteral("launchErrorBox"));
    QVERIFY(box);
    VERIFY_ISOLATED("launch error box", box->text());
    Q_UNUSED(pane);
}

void TestHostileInput::programTitleInTheWindowTitle()
{
    WindowFixture fixture;
    QTemporaryDir dir;
    const QString script = dir.path() + QStringLiteral("/title");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The backslashes are doubled so that the shell's printf, not the C++ compiler, decodes the
    // octal escapes. It prints the sequence that sets a terminal's title, with the bytes E2 80 AE
    // in it, which are U+202E in UTF-8. The sleep keeps the program, and with it the tab and its
    // title, alive while they are checked.
    file.write("#!/bin/sh\nprintf '\\033]0;top \\342\\200\\256secret\\007'\nexec sleep 60\n");
    // Closed before it is run: this writes out the buffered text, and Linux can refuse to execute
    // a file that is still open for writing.
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    fixture.openTab(script);
    // The title comes from another process through the event loop, so it has to be waited for.
    // "secret" stands after the override, so seeing it means the whole title is there.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.window->windowTitle().contains(QStringLiteral("secret")),
                             scaledTimeout(20000));
    VERIFY_ISOLATED("window title", fixture.window->windowTitle());
    SessionTabManager *tabs = fixture.window->tabs();
    VERIFY_ISOLATED("tab", tabs->tabText(tabs->currentIndex()));
    VERIFY_ISOLATED("tab tooltip", tabs->tabToolTip(tabs->currentIndex()));
}

void TestHostileInput::linksOpenOnlyForSafeSchemes_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://example.org/a" << true;
    QTest::newRow("http") << "http://example.org/" << true;
    QTest::newRow("ftp") << "ftp://example.org/pub" << true;
    QTest::newRow("mailto") << "mailto:a@example.org" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("smb") << "smb://server/share" << false;
    QTest::newRow("a program's own scheme") << "steam://run/1" << false;
}

void TestHostileInput::linksOpenOnlyForSafeSchemes()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    WindowFixture fixture;
    LinkCatcher catcher;
    const QUrl url(link);
    // The handler takes the link's own scheme in every row. For allowed links it stands in for the
    // real browser or mail program; for the others it would show a link that got through.
    QDesktopServices::setUrlHandler(url.scheme(), &catcher, "open");
    TerminalSession *session = fixture.window->tabs()->newTerminalTab(QStringLiteral("/bin/sh"), QString());
    session->openLink(url);
    // Handlers are registered for the whole process, and a failing QCOMPARE returns at once, so
    // the handler is taken away before comparing.
    QDesktopServices::unsetUrlHandler(url.scheme());
    QCOMPARE(catcher.opened, opened ? QStringList{url.toString()} : QStringList());
}

void TestHostileInput::sshLinksComeToKelvora()
{
    WindowFixture fixture;
    LinkCatcher catcher;
    // Only here to notice a mistake: an ssh link is to open a tab in this window, and the list
    // compared at the end must stay empty.
    QDesktopServices::setUrlHandler(QStringLiteral("ssh"), &catcher, "open");
    SessionTabManager *tabs = fixture.window->tabs();
    TerminalSession *local = tabs->newTerminalTab(QStringLiteral("/bin/sh"), QString());
    local->openLink(QUrl(QStringLiteral("ssh://ann@127.0.0.1:1")));
    // The local shell and the new SSH tab. The new one is also the current one, which the next
    // line relies on.
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->currentSession()->sshSession().username, QStringLiteral("ann"));

    // Shell characters in the address: refused with the reason, nothing opened.
    QString refusal;
    whenModalShown([&refusal](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            refusal = message->text();
        pressButton(box, QStringLiteral("OK"));
    });
    // %60 is an encoded backtick, so the user name decodes to a`id`. The box must have its answer
    // prepared before this call, as it is modal.
    local->openLink(QUrl(QStringLiteral("ssh://a%60id%60@box")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("ssh"));
    QVERIFY2(refusal.contains(QStringLiteral("not an SSH address")), qPrintable(refusal));
    // Still the two tabs from before: the refused link added none.
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(catcher.opened, QStringList());
}

void TestHostileInput::typedDestinationWithShellCharactersIsRefused()
{
    WindowFixture fixture;
    QString refusal;
    whenModalShown([&refusal](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            refusal = message->text();
        pressButton(box, QStringLiteral("OK"));
    });
    auto *edit = fixture.window->findChild<QLineEdit *>(QStringLiteral("quickConnectEdit"));
    // Split at the "@", this gives the user a`id` and the host jump$(id).example. Both hold shell
    // characters, and the message expected below names the host.
    edit->setText(QStringLiteral("a`id`@jump$(id).example"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY2(refusal.startsWith(QStringLiteral("Host \"jump$(id).example\" is not valid")),
             qPrintable(refusal));
    QCOMPARE(fixture.window->tabs()->count(), 0);
}

void TestHostileInput::refusedLaunchFloodLeavesTheWindowServing()
{
    WindowFixture fixture;
    MainWindow *window = fixture.window.data();
    LaunchRequests launches(window);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/socket");
    InstanceServer server;
    QVERIFY(server.listen(path));
    // The handler runs on this thread, from the event loop, while the client blocks on its own
    // thread. It refers to launches, which is declared before the server and so outlives it.
    server.setHandler([&launches](const InstanceRequest &request) { return launches.handle(request); });
    const int tabsBefore = window->tabs()->count();

    constexpr int flood = 10000;
    // These four are shared between the client thread and this one without a lock, hence the
    // atomics.
    std::atomic<int> refused{0};
    std::atomic<long> afterFirstThousand{0};
    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};
    // A plain event loop, as the program's: a test wait would sleep between rounds.
    QEventLoop loop;
    // Limits the whole flood. If it fires first, done is still false and the test fails instead of
    // hanging.
    QTimer::singleShot(scaledTimeout(300000), &loop, &QEventLoop::quit);
    std::thread client([&] {
        const InstanceRequest bad{{QStringLiteral("ssh://bad%20host")}, QDir::homePath(), {}};
        for (int i = 0; i < flood && !stop; ++i) {
            // Only a refusal counts. A timeout or an accepted request leaves the total short of
            // 10,000, and the comparison below shows it.
            if (InstanceClient::send(path, bad, 5000).outcome == InstanceClient::Outcome::Refused)
                ++refused;
            // Memory is first measured after 1,000 replies, when the box and other one-time
            // allocations exist, so that only growth per refusal is left to see.
            if (i == 999)
                afterFirstThousand = residentKiB();
        }
        done = true;
        // Queued, so that quit() runs on the loop's own thread and within exec(). A direct call
        // made before exec() had started would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    const bool finished = done.load();
    // Lets the client leave after the request in hand if the time ran out. The join has to come
    // before the first QVERIFY, because returning with a joinable std::thread ends the program.
    stop = true;
    client.join();
    QVERIFY(finished);
    QCOMPARE(refused.load(), flood);
    const long grown = residentKiB() - afterFirstThousand.load();
    // 8 MiB over 9,000 refusals is a little over 900 bytes each, so keeping even a small object
    // for each one would show.
    QVERIFY2(grown < 8 * 1024, qPrintable(QStringLiteral("grew by %1 KiB over 9,000 refusals").arg(grown)));

    // One box, not one per refusal, and it counts them.
    const QList<QMessageBox *> boxes = window->findChildren<QMessageBox *>(QStringLiteral("launchErrorBox"));
    QCOMPARE(boxes.size(), 1);
    QVERIFY(!boxes.first()->isModal());
    QVERIFY2(boxes.first()->text().contains(QStringLiteral("(%1 times)").arg(flood)),
             qPrintable(boxes.first()->text()));

    // The next good request opens its tab.
    std::atomic<bool> accepted{false};
    done = false;
    std::thread good([&] {
        accepted = InstanceClient::send(path, {{}, QDir::homePath(), {}}, 5000).outcome ==
                   InstanceClient::Outcome::Accepted;
        done = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return done.load(); }, scaledTimeout(20000)));
    good.join();
    QVERIFY(accepted.load());
    // Exactly one more than before the flood, so none of the refused requests opened a tab either.
    QCOMPARE(window->tabs()->count(), tabsBefore + 1);
}

// The tests make real windows, so they need the QApplication that this main sets up.
QTEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
