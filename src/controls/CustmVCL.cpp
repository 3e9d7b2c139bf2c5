/*
 * Holds QPointer guards to actions it does not own, so Actions() lists only those still alive and
 * SetEnabled stores the flag and applies it to them.
 */
#include "CustmVCL.h"

#include <QAction>

TMActionList::TMActionList(QObject *parent) : QObject(parent) {}

void TMActionList::AddAction(QAction *action)
{
    m_actions.emplace_back(action);
}

QList<QAction *> TMActionList::Actions() const
{
    QList<QAction *> alive;
    for (const QPointer<QAction> &action : m_actions)
        if (action)
            alive.append(action);
    return alive;
}

void TMActionList::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    for (QAction *action : Actions())
        action->setEnabled(enabled);
}
