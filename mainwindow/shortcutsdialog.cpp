// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "shortcutsdialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <qtermwidget.h>

#include "mainwindow/terminalkeyfilter.h"
#include "sshui/sshsidebarpanel.h"

namespace {

// Builds a searchable list of shortcuts once, in the constructor, and afterwards only hides and
// shows its rows. windowRows() walks the menus and then the remaining actions of the window, and
// terminalRows() adds the keys the terminal filter handles and the scroll keys read from a keytab
// file. The rows become a two-level tree of groups and commands. Typing in the filter runs
// showMatching(), which compares plain text and also reads the text as a key combination. Keys are
// matched from their displayed text, so keysText() and keysMatch() must agree on its format.
const QString terminalGroup = QStringLiteral("Terminal");

// "&File" reads "File", "Preferences..." reads "Preferences".
QString plainText(QString text)
{
    // The character after the ampersand is kept whatever it is, so a doubled ampersand becomes a
    // single one: "Save && Quit" reads "Save & Quit".
    text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QChar(0x2026)))
        text.chop(1);
    return text;
}

// Joins the alternatives of one action, as in "Ctrl+Tab or Ctrl+PgDown". keysMatch() splits on the
// same " or ", so a change of separator has to be made in both. An action without a usable
// sequence gives an empty string, which hasShortcut() relies on.
QString keysText(const QList<QKeySequence> &sequences)
{
    QStringList texts;
    for (const QKeySequence &sequence : sequences) {
        if (!sequence.isEmpty())
            texts << sequence.toString(QKeySequence::NativeText);
    }
    return texts.join(QStringLiteral(" or "));
}

// Tests the joined text rather than the list, because a list that holds nothing but empty
// sequences would still count as a shortcut.
bool hasShortcut(const QAction *action)
{
    return !action->isSeparator() && action->isVisible() && !keysText(action->shortcuts()).isEmpty();
}

// Goes through submenus by calling itself, with the path as the group name: "File", then "File >
// Recent". Each action that gets a row also goes into `listed`, which windowRows() uses to avoid a
// second row for it.
void addMenuRows(const QMenu *menu, const QString &group, QVector<ShortcutsDialog::Row> &rows,
                 QSet<const QAction *> &listed)
{
    const auto actions = menu->actions();
    for (const QAction *action : actions) {
        // An entry that opens a submenu gets no row of its own; its text only extends the group
        // name.
        if (action->menu()) {
            addMenuRows(action->menu(), group + QStringLiteral(" > ") + plainText(action->text()), rows,
                        listed);
        } else if (hasShortcut(action)) {
            rows.append({group, plainText(action->text()), keysText(action->shortcuts())});
            listed.insert(action);
        }
    }
}

// Walks up the chain of parents, starting above the action itself, so a key counts as a part's own
// however deeply its owner is nested.
template <typename Part> bool inside(const QAction *action)
{
    for (const QObject *owner = action->parent(); owner; owner = owner->parent()) {
        if (qobject_cast<const Part *>(owner))
            return true;
    }
    return false;
}

// A key without a description still shows, under the name of the widget it belongs to.
QString commandText(const QAction *action)
{
    const QString text = plainText(action->text());
    // Without a parent there is no widget to name, so the text comes back empty.
    if (!text.isEmpty() || !action->parent())
        return text;
    return QStringLiteral("(a key of %1)").arg(action->parent()->objectName());
}

// What a scroll command of the key-binding file does.
QString scrollDescription(const QString &command)
{
    static const QHash<QString, QString> descriptions = {
        {QStringLiteral("scrollLineUp"), QStringLiteral("Scroll the history up a line")},
        {QStringLiteral("scrollLineDown"), QStringLiteral("Scroll the history down a line")},
        {QStringLiteral("scrollPageUp"), QStringLiteral("Scroll the history up a page")},
        {QStringLiteral("scrollPageDown"), QStringLiteral("Scroll the history down a page")},
        {QStringLiteral("scrollUpToTop"), QStringLiteral("Scroll to the start of the history")},
        {QStringLiteral("scrollDownToBottom"), QStringLiteral("Scroll back to the prompt")},
        {QStringLiteral("scrollLock"), QStringLiteral("Freeze or unfreeze the display")},
    };
    // A command missing from the table is shown by its raw name, so a new scroll command in a
    // keytab still gets a row.
    return descriptions.value(command, command);
}

// Rows as high as their text wrapped at the column's width: the view asks for a row's size
// without saying how wide it is, and the text would then never wrap.
class WrappingDelegate : public QStyledItemDelegate
{
public:
    // The view is also the delegate's parent, so the delegate is destroyed with it and the stored
    // pointer stays valid for the delegate's life.
    explicit WrappingDelegate(QTreeView *view) : QStyledItemDelegate(view), view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem wrapped(option);
        // The width is the column's current one, so the hint is right only until the column is
        // resized; the constructor lays the rows out again on each resize. A height of at least 1
        // keeps the rectangle valid when the view passes an empty one.
        wrapped.rect = QRect(0, 0, view->columnWidth(index.column()), qMax(1, option.rect.height()));
        return QStyledItemDelegate::sizeHint(wrapped, index);
    }

private:
    QTreeView *view;
};

// Keys as typed into the filter: "ctrl+c", "Ctrl+Shift+C", "shift ctrl c". Empty modifiers:
// the text is no key.
struct KeyQuery
{
    Qt::KeyboardModifiers modifiers;
    // In lower case, as keysMatch() compares it; empty when only modifiers were typed.
    QString key;
};

// Splits the text at spaces and plus signs, so order and separators don't matter: "shift ctrl c"
// gives Shift and Ctrl with the key "c". A bare "c" gives a key without modifiers, which
// keysMatch() turns down, leaving it to the plain text search.
KeyQuery keyQuery(const QString &text)
{
    QString rest = text.trimmed().toLower();
    KeyQuery query;
    // The plus key is taken off first, since the split below would swallow it: "ctrl++" gives the
    // key "+" and leaves "ctrl" for the modifiers.
    if (rest.endsWith(QLatin1String("++"))) {
        query.key = QStringLiteral("+");
        rest.chop(2);
    }
    static const QRegularExpression separators(QStringLiteral("[\\s+]+"));
    static const QHash<QString, Qt::KeyboardModifier> modifiers = {
        {QStringLiteral("ctrl"), Qt::ControlModifier}, {QStringLiteral("control"), Qt::ControlModifier},
        {QStringLiteral("shift"), Qt::ShiftModifier},  {QStringLiteral("alt"), Qt::AltModifier},
        {QStringLiteral("meta"), Qt::MetaModifier},    {QStringLiteral("super"), Qt::MetaModifier},
    };
    const QStringList words = rest.split(separators, Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (modifiers.contains(word)) {
            query.modifiers |= modifiers.value(word);
        } else if (query.key.isEmpty()) {
            query.key = word;
        } else {
            // A second word that is no modifier means ordinary text, such as "close tab"; the
            // empty query then matches no key.
            return {};
        }
    }
    return query;
}

// Whether one of the keys (a row's "Ctrl+Tab or Ctrl+PgDown") holds the query's modifiers, and
// its key when the query names one.
bool keysMatch(const QString &keys, const KeyQuery &query)
{
    // Covers both ordinary text and a key typed alone. Without this test an empty query would
    // match every row, as no modifiers are contained in any combination.
    if (query.modifiers == Qt::NoModifier)
        return false;
    const QStringList alternatives = keys.split(QStringLiteral(" or "));
    for (const QString &alternative : alternatives) {
        const QKeySequence sequence = QKeySequence::fromString(alternative, QKeySequence::NativeText);
        if (sequence.isEmpty())
            continue;
        // Only the first combination of a sequence is compared. Its modifiers and its key share
        // one integer and are taken apart with the modifier mask.
        const int combination = sequence[0];
        const auto held = Qt::KeyboardModifiers(combination & int(Qt::KeyboardModifierMask));
        // The portable form gives key names that don't depend on the user's language, in lower
        // case like the query.
        const QString key = QKeySequence(combination & ~int(Qt::KeyboardModifierMask))
                                .toString(QKeySequence::PortableText)
                                .toLower();
        // More modifiers may be held than were typed: "ctrl+c" finds "Ctrl+Shift+C" as well as
        // "Ctrl+C", which a plain text search would miss. "ctrl" alone finds every combination
        // that holds Ctrl.
        if ((held & query.modifiers) == query.modifiers && (query.key.isEmpty() || query.key == key))
            return true;
    }
    return false;
}

} // namespace

ShortcutsDialog::ShortcutsDialog(QMainWindow *window) : QDialog(window)
{
    setObjectName(QStringLiteral("shortcutsDialog"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    setAccessibleName(windowTitle());
    resize(560, 520);

    auto *filter = new QLineEdit;
    filter->setObjectName(QStringLiteral("shortcutsFilter"));
    filter->setAccessibleName(QStringLiteral("Filter shortcuts"));
    filter->setPlaceholderText(QStringLiteral("Filter by command or key"));
    filter->setClearButtonEnabled(true);

    tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("shortcutsTree"));
    tree->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Keys")});
    // The groups say what the columns hold; a header would also keep the default palette in
    // every theme.
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setFocusPolicy(Qt::StrongFocus);
    // Long descriptions wrap onto more lines rather than lose their end.
    tree->setWordWrap(true);
    tree->setTextElideMode(Qt::ElideNone);
    tree->setItemDelegate(new WrappingDelegate(tree));

    // The first terminal found in the window decides which keytab is read; with no terminal, or
    // one that names no bindings, "default" stands in.
    QString keytab = QStringLiteral("default");
    if (auto *terminal = window->findChild<QTermWidget *>()) {
        if (!terminal->keyBindings().isEmpty())
            keytab = terminal->keyBindings();
    }
    QTreeWidgetItem *group = nullptr;
    // windowRows() puts its terminal rows last, so they run straight into those of terminalRows()
    // and share one "Terminal" heading.
    const QVector<Row> rows = windowRows(window) + terminalRows(keytabPath(keytab));
    for (const Row &row : rows) {
        // Compares with the heading just before, not with all of them, so rows share a heading
        // only when they are adjacent.
        if (!group || group->text(0) != row.group) {
            group = new QTreeWidgetItem(tree, {row.group});
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
            // Spanning and expansion are kept by the tree, so both are set after the item has been
            // created inside it; on a loose item they would have no effect.
            group->setFirstColumnSpanned(true);
            group->setFlags(Qt::ItemIsEnabled);
            group->setExpanded(true);
        }
        auto *item = new QTreeWidgetItem(group, {row.command, row.keys});
        item->setFlags(Qt::ItemIsEnabled);
        item->setToolTip(0, row.command);
    }
    // Though hidden, the header still sets the column widths. The keys take the width they need
    // and the commands get the rest, which is where text wraps.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Rows take the height their wrapped text needs at the column's new width.
    connect(tree->header(), &QHeaderView::sectionResized, tree, &QTreeWidget::doItemsLayout);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->setObjectName(QStringLiteral("shortcutsButtons"));
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Close"));
    // The Close button has the reject role, so pressing it arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(tree);
    layout->addWidget(buttons);
    connect(filter, &QLineEdit::textChanged, this, &ShortcutsDialog::showMatching);
    filter->setFocus();
}

// Runs on each change of the filter text. A row stays when its command, keys or group name
// contains the text, or when its keys match it as a combination; a matching group name therefore
// keeps all of that group's rows. An empty filter shows everything again.
void ShortcutsDialog::showMatching(const QString &text)
{
    const QString wanted = text.trimmed();
    const KeyQuery keys = keyQuery(wanted);
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = tree->topLevelItem(g);
        bool any = false;
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem *item = group->child(i);
            const bool match = wanted.isEmpty() || item->text(0).contains(wanted, Qt::CaseInsensitive) ||
                               item->text(1).contains(wanted, Qt::CaseInsensitive) ||
                               keysMatch(item->text(1), keys) ||
                               group->text(0).contains(wanted, Qt::CaseInsensitive);
            item->setHidden(!match);
            any = any || match;
        }
        // A heading goes once none of its rows is left.
        group->setHidden(!any);
    }
}

QVector<ShortcutsDialog::Row> ShortcutsDialog::windowRows(const QMainWindow *window)
{
    QVector<Row> rows;
    QSet<const QAction *> listed;
    const auto menus = window->menuBar()->actions();
    for (const QAction *menuAction : menus) {
        if (menuAction->menu())
            addMenuRows(menuAction->menu(), plainText(menuAction->text()), rows, listed);
    }
    // Keys without a menu entry: the window's own, the sidebar's, then any a terminal brings.
    QVector<Row> sidebar, terminal;
    // This search covers all descendants, so it also finds actions already listed from the menus;
    // `listed` keeps those from appearing twice.
    const auto actions = window->findChildren<QAction *>();
    for (const QAction *action : actions) {
        if (listed.contains(action) || !hasShortcut(action))
            continue;
        const QString command = commandText(action), keys = keysText(action->shortcuts());
        // Owners are told apart by the parent chain; an action in neither a terminal nor the
        // sidebar counts as the window's own.
        if (inside<QTermWidget>(action))
            terminal.append({terminalGroup, command, keys});
        else if (inside<SSHSidebarPanel>(action))
            sidebar.append({QStringLiteral("SSH Sessions"), command, keys});
        else
            rows.append({QStringLiteral("Window"), command, keys});
    }
    rows += sidebar + terminal;
    return rows;
}

QVector<ShortcutsDialog::Row> ShortcutsDialog::terminalRows(const QString &keytab)
{
    QVector<Row> rows;
    const auto filterKeys = TerminalKeyFilter::keys();
    for (const TerminalKeyFilter::Key &key : filterKeys)
        rows.append({terminalGroup, key.description, key.keys});

    // Lines such as "key PgUp +Shift-AppScreen : scrollPageUp": the key, the modifiers that
    // must be held (+), then the command.
    QFile file(keytab);
    // A missing or unreadable keytab costs only the scroll keys; the filter's keys are already in
    // the list.
    if (keytab.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    // Captures the key name, the run of conditions and a command that starts with "scroll". The
    // example above gives "PgUp", "+Shift-AppScreen" and "scrollPageUp"; lines bound to anything
    // else are skipped.
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*key\s+(\w+)\s*((?:[+-]\w+\s*)*):\s*(scroll\w+)\s*$)"));
    static const QRegularExpression condition(QStringLiteral(R"(([+-])(\w+))"));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const auto match = line.match(in.readLine());
        if (!match.hasMatch())
            continue;
        QStringList keys;
        auto conditions = condition.globalMatch(match.captured(2));
        while (conditions.hasNext()) {
            const auto part = conditions.next();
            static const QStringList modifiers = {QStringLiteral("Shift"), QStringLiteral("Ctrl"),
                                                  QStringLiteral("Alt"), QStringLiteral("Meta")};
            // Conditions with a minus sign and terminal modes are no keys to hold, so they stay
            // out of the key text.
            if (part.captured(1) == QLatin1String("+") && modifiers.contains(part.captured(2)))
                keys << part.captured(2);
        }
        // The key goes after its modifiers, as a key sequence is written: "Shift" and "PgUp" join
        // to "Shift+PgUp".
        keys << match.captured(1);
        const QKeySequence sequence(keys.join(QLatin1Char('+')));
        const QString text =
            sequence.isEmpty() ? keys.join(QLatin1Char('+')) : sequence.toString(QKeySequence::NativeText);
        QString description = scrollDescription(match.captured(3));
        if (match.captured(2).contains(QLatin1String("-AppScreen")))
            description += QStringLiteral(" (not in full-screen programs)");
        rows.append({terminalGroup, description, text});
    }
    return rows;
}

// Looks in the standard data folders first, where a user's own file comes before a system one,
// then in /usr/share in case those folders don't include it. The empty result for an unknown name
// is one terminalRows() accepts.
QString ShortcutsDialog::keytabPath(const QString &name)
{
    const QString relative = QStringLiteral("qtermwidget5/kb-layouts/%1.keytab").arg(name);
    const QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
    if (!found.isEmpty())
        return found;
    const QString system = QStringLiteral("/usr/share/") + relative;
    return QFile::exists(system) ? system : QString();
}
