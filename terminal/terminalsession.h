// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "ssh/sshsession.h"
#include "terminal/paneframe.h"
#include "terminal/remotefolder.h"
#include "terminal/screenmodes.h"
#include "terminal/terminalprofile.h"

struct SSHLaunch;

class QLabel;
class SessionLog;
class QLineEdit;
class QTermWidget;
class QUrl;

// One terminal: the QTermWidget it owns (inside the frame that marks it as a pane), what runs
// in it, how that program is doing, its titles, zoom and profile. A tab holds one or more of
// these as panes; everything the window knows about a terminal is asked of this object.
class TerminalSession : public QObject
{
    Q_OBJECT
public:
    // Running: the program runs. Ended: it ended early or failed, and the terminal stays to say
    // why. Reconnecting: an ended SSH connection is being made again in the same terminal.
    enum class State { NotStarted, Running, Ended, Reconnecting };

    // A configured terminal whose program is not started yet.
    TerminalSession(const TerminalProfile &profile, int zoom, QObject *parent = nullptr);
    ~TerminalSession() override;

    QTermWidget *terminal() const { return frame ? term : nullptr; }
    // The widget a layout holds: the terminal inside its pane frame.
    PaneFrame *widget() const { return frame; }

    // Runs `program` (not empty) in `directory` (empty: this process's own), with `notice`
    // printed first when given.
    void startLocal(const QString &program, const QString &directory, const QString &notice = QString());
    // Runs `launch` (see sshLaunch) for the session, a typed one without id, with the
    // launch's environment added to the terminal's.
    void startSsh(const SSHSession &destination, const SSHLaunch &launch);

    bool isSsh() const { return ssh; }
    // The local program, or the SSH session with its id when saved (an empty id: typed).
    QString localProgram() const { return program; }
    const SSHSession &sshSession() const { return session; }
    // The saved session's colour changed while it is open.
    void setSshColor(const QString &color) { session.color = color; }
    // The saved session's terminal theme changed while it is open; the caller gives the
    // terminal the profile that follows from it.
    void setSshTerminalTheme(const QString &theme) { session.terminalTheme = theme; }
    // The folder the program was started in.
    QString startDirectory() const { return directory; }

    State state() const { return current; }
    // The exit status of an ended program.
    int exitStatus() const { return status; }
    bool isFailed() const { return current == State::Ended; }
    // Runs the SSH connection again, in this terminal: an ended one at once, a live one after
    // ending it. False when it is no SSH connection or nothing could be ended.
    bool reconnect();

    // The title the program set (an escape sequence), and the one the window gave the tab.
    QString programTitle() const;
    QString userTitle() const { return ownTitle; }
    void setUserTitle(const QString &title) { ownTitle = title; }
    // What names the pane: an SSH pane its destination, a local one its program's title, and
    // failing that the title the window gave.
    QString displayTitle() const;

    // While on, the first output worth noticing emits activitySeen() and turns this off again.
    // Escape sequences alone (a new title, cursor moves) and what the program prints just
    // after its terminal was resized are not worth noticing.
    void setWatchingActivity(bool on);

    // Font steps away from the profile's size, within the settings' bounds.
    int zoom() const { return zoomSteps; }
    void setZoom(int steps);

    // The folder the program is in now.
    QString workingDirectory() const;
    // The folder the remote shell of an SSH pane last reported (empty: unknown); always empty
    // for a local one.
    QString remoteFolder() const { return remote.folder(); }
    // The name of what runs in the terminal's foreground now: the shell, or the command it
    // runs (vim, cat); "ssh" for an SSH pane; empty once the program ended.
    QString foregroundProgram() const;
    // What assistive technology calls the terminal (its tab's name) and says of it.
    void setAccessibleName(const QString &name, const QString &description);
    // Whether a command runs in the foreground instead of the shell's prompt, or the SSH
    // connection is up: what closing would stop.
    bool isBusy() const;
    // What closing would stop, as the user knows it: "ssh to web1", "sleep"; empty when idle.
    QString busyWith() const;

    const TerminalProfile &profile() const { return look; }
    void setProfile(const TerminalProfile &profile);

    // Left out of broadcast: keys typed into other panes do not reach it, nor do its own go on.
    // Its tab shows it (TerminalTab::setBroadcastExcluded).
    bool isBroadcastExcluded() const { return excluded; }
    void setBroadcastExcluded(bool on) { excluded = on; }

    // Whether the program is on the alternate screen, as full-screen programs are.
    bool usesAlternateScreen() const { return screenModes.alternateScreen(); }
    // Whether the program asked for pastes to come bracketed, so pasted lines do not run.
    bool pastesBracketed() const;
    // Pastes the clipboard, asking first as the profile says.
    void paste();

    // Pastes `text` as the terminal pastes the clipboard (lines end in CR, bracketed when the
    // program asked for it), as one key event, so a broadcasting tab hands it to its other
    // panes as it does a paste; `enter` adds Enter after it, so the text runs.
    void pasteText(const QString &text, bool enter);

    // Writes the output to a new log file (see SessionLog) until stopped. False when the log
    // cannot be made; SessionLog::reporter() says why, and the terminal goes on.
    bool startLogging(bool timeStamps);
    void stopLogging();
    bool isLogging() const;
    QString logFilePath() const;

    // Shows or hides the terminal's find bar.
    void toggleFindBar();
    // A link the user opened (Ctrl+click): web and mail links go to the desktop, ssh ones to
    // sshLinkActivated, any other scheme nowhere.
    void openLink(const QUrl &url);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The program ended for good (or a local one failed after it was used): the pane goes.
    void finished();
    // Ended or running again.
    void stateChanged(TerminalSession::State state);
    void programTitleChanged(const QString &title);
    // The terminal got the keyboard focus.
    void focusReceived();
    void activitySeen();
    // The program rang the terminal's bell.
    void bellRang();
    // The remote shell of an SSH pane reported another folder.
    void remoteFolderChanged(const QString &folder);
    // Logging started or stopped (also when a write failed).
    void loggingChanged(bool on);
    // An ssh:// link was opened in the terminal: Kelvora opens it itself.
    void sshLinkActivated(const QString &address);

private:
    void startGuarded(const QStringList &guardArgs);
    void startProgram();
    void showConnecting();
    void markFindResult();
    // Gives the find bar's buttons icons and tooltips.
    static void labelFindButtons(QWidget *bar);
    // Takes the connecting notice away once ssh says anything.
    void onConnectingOutput(const QString &text);
    void onGuardReport(const QString &text);
    // After ssh refused a changed host key: offers to remove the old one and connect again.
    void checkHostKey();
    void setState(State state);
    // Notes output that printed something, for the background tab's activity mark.
    void onReceived(const QString &data);
    // Lets the terminal's own paste question follow the program's bracketed paste mode; the
    // terminal pastes by itself on a middle click and Shift+Insert, so this runs before those.
    void preparePaste();

    QPointer<PaneFrame> frame;
    // A child of the frame: alive exactly as long as the frame.
    QTermWidget *term = nullptr;
    // The find bar, until first used, kept out of the window (see the constructor).
    QWidget *shelvedFindBar = nullptr;
    // Its text field, marked when the text is nowhere in the terminal.
    QPointer<QLineEdit> findEdit;
    // The same field as a plain object, for the event filter: it also sees the field's last
    // events, when it is part way through its destruction and no longer a QLineEdit.
    const QObject *findEditObject = nullptr;
    bool restylingFindEdit = false;
    // "Connecting to ..." over the terminal until ssh says anything or ends.
    QLabel *connectingNotice = nullptr;
    TerminalProfile look;
    int zoomSteps = 0;

    bool ssh = false;
    QString program;
    QString directory;
    SSHSession session;

    QString token;
    // What the terminal received since ssh last started, up to a limit.
    QString earlyOutput;
    State current = State::NotStarted;
    int status = 0;
    qint64 startedMs = 0;
    QString ownTitle;

    QPointer<SessionLog> log;
    ScreenModes screenModes;
    RemoteFolder remote;
    bool watchingActivity = false;
    bool excluded = false;
    // Where the scan of the program's output stands between chunks (see onReceived).
    int escapeState = 0;
    qint64 resizedMs = 0;
};
