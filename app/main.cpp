// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <QSessionManager>
#include <QTimer>

#include <memory>

#include <sys/resource.h>

#include <qtermwidget.h>

#include "app/applicationstyle.h"
#include "startup/commandline.h"
#include "startup/instanceserver.h"
#include "app/launchrequests.h"
#include "app/programmodel.h"
#include "startup/singleinstance.h"
#include "startup/terminationsignals.h"
#include "secrets/askpassserver.h"
#include "system/sessionbus.h"
#include "app/splashscreen.h"
#include "buildconfig.h"
#include "mainwindow/mainwindow.h"
#include "ui/colorschemes.h"
#include "settings/consoletext.h"
#include "settings/jsonfile.h"
#include "ui/plaintext.h"
#include "settings/settings.h"
#include "ssh/sshlaunchtargets.h"
#include "ssh/sshsessionstore.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsetup.h"

namespace {

void setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmark"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVORA_VERSION));
}

// --help, --version and option errors need no display (a package script, a man-page tool, a
// session over ssh), so they are answered before one is opened, by the same parser with the
// same texts and exit codes. An unknown option may still be one the GUI application takes
// (-platform, -display), so errors are answered early only where no display could be opened.
void answerWithoutDisplay(int &argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine commandLine;
    QCommandLineParser &parser = commandLine.parser();
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") &&
                           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
                           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (parser.parse(arguments)
            ? !parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("version"))
            : !noDisplay)
        return;
    QCoreApplication app(argc, argv);
    setIdentity();
    parser.process(app); // prints the answer and ends the process
}

// A switch Qt reads from the environment once. It is set here unless the user set it, and
// release() takes it out again once Qt has read it, so programs started in the terminals never
// see it. A user's own setting is left as it is.
class QtSwitch
{
public:
    QtSwitch(const char *name, const char *value) : name(name), ours(!qEnvironmentVariableIsSet(name))
    {
        if (ours)
            qputenv(name, value);
    }
    // Whether the value is ours, so Qt still has to be made to read it.
    bool isOurs() const { return ours; }
    void release()
    {
        if (ours)
            qunsetenv(name);
        ours = false;
    }

private:
    const char *name;
    bool ours;
};

// The few regular expressions here are short and run on short text (a folder listing's name
// filter, the sidebar filter): compiling them to machine code gains nothing, and the compiler
// is a third of a megabyte of resident code plus a writable executable mapping. Qt reads its
// switch at the first pattern.
void interpretRegularExpressions()
{
    QtSwitch jit("QT_ENABLE_REGEXP_JIT", "0");
    if (jit.isOurs())
        QRegularExpression(QStringLiteral("x")).match(QStringLiteral("x"));
    jit.release();
}

// Every terminal holds descriptors (its terminal device, the program's), and so does every
// connection to the listeners: the usual soft limit of 1,024 ends new panes ("Can't open slave
// pseudo teletype") long before the hard limit the system grants would.
void raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Before any library could look for a bus, and before any thread.
    SessionBus::preventAutolaunch();
    qInstallMessageHandler(writeEscapedMessage);
    quietTerminalLibrary();
    raiseDescriptorLimit();
    interpretRegularExpressions();
    answerWithoutDisplay(argc, argv);
    // Read before the application exists: the X11 platform takes its variable out.
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    const QByteArray activationToken = qgetenv("XDG_ACTIVATION_TOKEN");

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    // Everything Kelvora shows is drawn in software: the terminals, the window, the splash. On
    // X11, Qt still loads the OpenGL stack with the first window (its GLX integration, libGL and
    // the system's driver: over 50 MiB resident with Mesa's software driver, more than all the
    // rest of the program). Its switch is set before the application exists; the X11 platform
    // reads it once, when first asked what OpenGL it has.
    QtSwitch noOpenGL("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    if (noOpenGL.isOurs() && QGuiApplication::platformName() == QLatin1String("xcb"))
        QOpenGLContext::supportsThreadedOpenGL();
    noOpenGL.release();
    setIdentity();
    // Lets the desktop match windows to the installed desktop entry (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quillmark.Kelvora"));
    QApplication::setStyle(new ApplicationStyle);
    // Only the main window's own close ends Kelvora. Otherwise a tab whose program ends while
    // the splash is the only window on screen (an offline host in the restored workspace)
    // counts as the last window closing, and the program quits before it was ever seen.
    QApplication::setQuitOnLastWindowClosed(false);

    QIcon icon;
    const QString installedIcon = QStringLiteral(KELVORA_INSTALL_DIR "/resources/Kelvora.svg");
    if (QFile::exists(QStringLiteral(":/resources/Kelvora.svg")))
        icon = QIcon(QStringLiteral(":/resources/Kelvora.svg"));
    else if (QFile::exists(installedIcon))
        icon = QIcon(installedIcon);
    QApplication::setWindowIcon(icon);

    CommandLine commandLine;
    QCommandLineParser &parser = commandLine.parser();
    parser.process(app);

    // A Kelvora already running on this display takes the request, and this launch is done.
    QString instanceProblem;
    SingleInstance instance(SingleInstance::socketPath(
        SingleInstance::displayKey(QGuiApplication::platformName(), qEnvironmentVariable("DISPLAY"),
                                   qEnvironmentVariable("WAYLAND_DISPLAY")),
        &instanceProblem));
    if (!instanceProblem.isEmpty())
        printError("kelvora", QStringLiteral("not joining a running Kelvora: ") + instanceProblem);
    const InstanceClient::Result handedOver = instance.handOver(
        {app.arguments().mid(1), QDir::currentPath(),
         QGuiApplication::platformName() == QLatin1String("xcb") ? startupId : activationToken});
    if (handedOver.outcome == InstanceClient::Outcome::Accepted)
        return 0;
    if (handedOver.outcome == InstanceClient::Outcome::Refused) {
        printError("kelvora", handedOver.message);
        return 2;
    }

    // A Kelvora that crashed left its askpass folder behind.
    AskpassServer::removeLeftovers();

    // Files an earlier version left readable by others become private before anything is read.
    JsonFile::makeFolderPrivate(Settings::configDir());

    // Names and addresses are checked before anything is shown, so a wrong one opens nothing.
    const QStringList sessionNames = commandLine.sessionNames();
    const SSHLaunchTargets targets = resolveLaunchTargets(
        sessionNames.isEmpty() ? QVector<SSHSession>() : SSHSessionStore(QString()).sessions(), sessionNames,
        commandLine.addresses());
    if (!targets.error.isEmpty()) {
        instance.release();
        printError("kelvora", targets.error);
        showPlainMessage(nullptr, QMessageBox::Critical, QStringLiteral("Kelvora"), targets.error);
        return 2;
    }

    // Colour schemes are registered here, before any terminal exists.
    registerColorSchemeDirectory();

    // The settings come first: they say whether there is a splash at all.
    Settings settings;
    std::unique_ptr<SplashScreen> splash;
    if (settings.value(SettingKeys::showSplash)) {
        splash = std::make_unique<SplashScreen>(QStringLiteral(KELVORA_VERSION));
        splash->show();
    }
    // Each step is shown on the splash, painted before the step runs.
    auto step = [&splash](const char *message) {
        if (!splash)
            return;
        splash->setMessage(QString::fromLatin1(message));
        QCoreApplication::processEvents();
    };
    step("Initializing...");

    ProgramModel model(&settings, QStringLiteral(KELVORA_VERSION));
    MainWindow window(model.windowModel());
    model.scheduleUpdateCheck();
    QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    // From here on this is the Kelvora of the display: later launches come to this window.
    LaunchRequests launchRequests(&window);
    if (InstanceServer *server = instance.listen(&app))
        server->setHandler(
            [&launchRequests](const InstanceRequest &request) { return launchRequests.handle(request); });
    // The end of the desktop session closes the window as the user would, minus the question.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &window,
                     &MainWindow::closeKeepingTabs);
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.closeKeepingTabs(); });

    bool restored = false;
    if (!commandLine.fresh()) {
        step("Restoring session...");
        restored = window.restoreWorkspace();
    }

    if ((!restored || window.tabs()->count() == 0) &&
        (targets.sessions.isEmpty() || commandLine.localAsked()))
        window.openInitialTab(commandLine.shell(), commandLine.directory());
    for (const SSHSession &session : targets.sessions)
        window.tabs()->openSshTab(session, QString());

    auto showWindow = [&window, &splash] {
        window.show();
        if (splash)
            splash->close();
        if (QTermWidget *term = window.tabs()->currentTerminal())
            term->setFocus(Qt::OtherFocusReason);
    };
    // The window follows the splash 2.5 s after the last step, or sooner when a click or a key
    // on the splash ends its wait; without the splash it shows now.
    if (splash) {
        splash->setMessage(QStringLiteral("Ready"));
        QObject::connect(splash.get(), &SplashScreen::waitOver, &app, showWindow);
        splash->waitThenFinish(2500);
    } else {
        showWindow();
    }

    return app.exec();
}
