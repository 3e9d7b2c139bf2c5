#include "PopupMenu1.h"

#include "FileListView.h"
#include "Main.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeView>

namespace {

// Swallows the key presses of the view that are shortcuts of its disabled actions.
class TDisabledShortcutEater : public QObject
{
  public:
    static constexpr const char *name = "DisabledShortcutEater";

    explicit TDisabledShortcutEater(QWidget &view) : QObject(&view), m_view(view)
    {
        setObjectName(name);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool isKey =
            event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
        if (watched != &m_view || !isKey || !IsDisabledShortcut(*static_cast<QKeyEvent *>(event)))
            return false;
        // Accepting the override keeps the key from any other shortcut; the press that
        // follows is eaten.
        event->accept();
        return true;
    }

  private:
    bool IsDisabledShortcut(const QKeyEvent &key) const
    {
        const QKeySequence pressed(
            QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
        for (const QAction *action : m_view.actions()) {
            if (action->isEnabled())
                continue;
            for (const QKeySequence &shortcut : action->shortcuts()) {
                if (shortcut.matches(pressed) == QKeySequence::ExactMatch)
                    return true;
            }
        }
        return false;
    }

    QWidget &m_view;
};

} // namespace

QAction *NewMenuAction(QObject *parent, const char *name, const QString &caption,
                       const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

void BindShortcutsToView(QMenu &menu, QWidget &view)
{
    if (!view.findChild<QObject *>(TDisabledShortcutEater::name, Qt::FindDirectChildrenOnly))
        view.installEventFilter(new TDisabledShortcutEater(view));
    for (QAction *action : menu.actions()) {
        if (QMenu *submenu = action->menu()) {
            BindShortcutsToView(*submenu, view);
        } else if (!action->shortcut().isEmpty()) {
            action->setShortcutContext(Qt::WidgetShortcut);
            view.addAction(action);
        }
    }
}

void BuildPopupMenu1(TForm1 &form)
{
    QMenu *menu = new QMenu(form.ListView1);
    menu->setObjectName("PopupMenu1");
    form.PopupMenu1 = menu;
    const TFileListView &fileList = *form.FileListView;

    menu->addAction(fileList.Refreash1);
    menu->addSeparator()->setObjectName("N1");
    menu->addMenu(fileList.DispFilter1);

    BindShortcutsToView(*menu, *form.ListView1);
    form.ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(form.ListView1, &QWidget::customContextMenuRequested, menu,
                     [&form, menu](const QPoint &at) {
                         menu->popup(form.ListView1->viewport()->mapToGlobal(at));
                     });
}
